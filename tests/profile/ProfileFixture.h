#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/PreferenceStore.h"
#include "game/framework/EquipCollection.h"
#include "game/profile/PlayerPrefSO.h"

namespace profiletest {

/// A profile directory of its own, a small catalogue (101, 102 eyewear; 201, 202 headwear; 301 neckwear),
/// and a PlayerPrefSO over them whose clock stands still at `now` and whose device speaks English.
/// Restart() closes and reopens the store as the next run of the game would.
class ProfileFixture : public ::testing::Test {
  protected:
    ProfileFixture() {
        static std::atomic<int> counter{0};
        dir = std::filesystem::temp_directory_path() /
              ("chompchain-profile-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir);
        equips.SetArray({Item(101, game::EquipType::Eyewear), Item(102, game::EquipType::Eyewear),
                         Item(201, game::EquipType::Headwear), Item(202, game::EquipType::Headwear),
                         Item(301, game::EquipType::Neckwear)});
        equips.Init();
        Restart();
    }
    ~ProfileFixture() override {
        prefs.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }

    static game::EquipModel Item(std::int64_t id, game::EquipType type) {
        game::EquipModel m;
        m.id = id;
        m.equipType = type;
        return m;
    }

    /// A new run: the store reopened, a fresh asset, nothing loaded yet.
    void Restart() {
        prefs.reset();
        store.reset();
        auto opened = engine::PreferenceStore::Open(dir.string());
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        store = std::move(*opened);
        prefs = std::make_unique<game::PlayerPrefSO>(*store, equips);
        prefs->now = [this] { return now; };
        prefs->systemLanguage = [] { return engine::SystemLanguage::English; };
    }
    /// Stores `key` = `text` durably, then starts a new run and loads it.
    void LoadWithStored(const std::string& key, const std::string& text) {
        store->SetString(key, text);
        store->Flush();
        Restart();
        prefs->ResetState();
    }

    std::filesystem::path dir;
    engine::Instant now = *engine::DateTime::Parse("2026-03-01T10:00:00Z");
    game::EquipCollection equips;
    std::unique_ptr<engine::PreferenceStore> store;
    std::unique_ptr<game::PlayerPrefSO> prefs;
};

}  // namespace profiletest

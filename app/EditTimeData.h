#pragma once

#include <string>

#include "engine/Result.h"
#include "engine/audio/SoundSynth.h"
#include "game/ads/AdsConfiguration.h"
#include "game/backend/BackendSettings.h"
#include "game/framework/EquipCollection.h"
#include "game/framework/FoodCollection.h"
#include "game/gameplay/LevelCollection.h"
#include "game/profile/DailyGift.h"

namespace engine {
class Resources;
}

namespace app {

/// What a designer edits in data/: the catalogues, the level table, the sound recipes and the settings.
struct EditTimeData {
    game::FoodCollection foodCollection;
    game::EquipCollection equipCollection;
    game::LevelCollection levelCollection;
    engine::SoundSynth sounds;
    game::AdsConfiguration ads;
    game::DailyGift dailyGift;
    /// Server URLs, version text, package identifier. A bad settings file costs the backend, never the game:
    /// the built-in values stand in for what is wrong, and the problem is logged.
    game::BackendSettings settings;

    /// Reads every file; the first problem stops it with one message naming the file and what is wrong.
    /// Sounds built before are read from `cacheDir` when it holds them (empty: every sound is built).
    engine::Status Load(const engine::Resources& resources, const std::string& cacheDir = {});
};

}  // namespace app

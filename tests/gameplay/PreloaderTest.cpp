#include "game/gameplay/Preloader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/EquipCollection.h"
#include "game/framework/FoodCollection.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameEventListener.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/profile/PlayerPrefSO.h"
#include "game/profile/records/RecordJson.h"
#include "tests/support/LogCapture.h"

using namespace game;

namespace {

// The shared assets of a run and a scene with the preloader, a stand-in menu manager answering
// initManagerEvent and a stand-in game flow answering prepareSceneEvent; both write what they saw to `calls`.
class StartUp : public ::testing::Test {
  protected:
    StartUp()
        : dir(std::filesystem::temp_directory_path() /
              ("chompchain-preloader-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          gameState(foods, levels) {
        std::filesystem::remove_all(dir);
        FoodModel food;
        food.id = 1;
        foods.SetArray({food});
        EquipModel glasses;
        glasses.id = 101;
        glasses.equipType = EquipType::Eyewear;
        equips.SetArray({glasses});  // not indexed yet: the start routine does that
        levels.SetLevelSOLinks({{3, std::make_shared<LevelSO>(LevelSO{"A", 3, 1})}});
    }
    ~StartUp() override {
        prefs.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }

    void StoreProfile(const UserModel& user) {
        auto opened = engine::PreferenceStore::Open(dir.string());
        ASSERT_TRUE(opened.store) << opened.error;
        opened.store->SetString("user", ToJson(user));
        opened.store->Flush();
    }

    void Run() {
        auto opened = engine::PreferenceStore::Open(dir.string());
        ASSERT_TRUE(opened.store) << opened.error;
        store = std::move(opened.store);
        prefs = std::make_unique<PlayerPrefSO>(*store, equips);

        engine::GameObject& loading = scene.CreateObject("LoadingText");
        engine::GameObject& menuManager = scene.CreateObject("MenuManager");
        auto& init = menuManager.AddComponent<GameEventListener>();
        init.gameEvent = &initManagerEvent;
        init.response.Bind([&] { calls.push_back("init"); });
        engine::GameObject& gameScene = scene.CreateObject("GameScene");
        auto& prepare = gameScene.AddComponent<GameEventListener>();
        prepare.gameEvent = &prepareSceneEvent;
        prepare.response.Bind([&] {
            calls.push_back("prepare stage " + std::to_string(gameState.currentStage) +
                            (gameState.currentGameMode == GameMode::Normal ? " Normal" : " Extreme") +
                            (loading.activeSelf() ? " loading shown" : " loading hidden") +
                            (prefs->GetEquipAtSlot(EquipType::Eyewear) == 101 ? " glasses on" : ""));
        });

        auto& preloader = scene.CreateObject("Preloader").AddComponent<Preloader>();
        preloader.gameStateSO = &gameState;
        preloader.dynamicPoolSO = &pools;
        preloader.playerPrefSO = prefs.get();
        preloader.foodCollection = &foods;
        preloader.equipCollection = &equips;
        preloader.levelCollection = &levels;
        preloader.initManagerEvent = &initManagerEvent;
        preloader.prepareSceneEvent = &prepareSceneEvent;
        preloader.loadingText = &loading;

        scene.Start();
        scene.Tick(1.0f / 60.0f);
    }

    std::filesystem::path dir;
    FoodCollection foods;
    EquipCollection equips;
    LevelCollection levels;
    GameStateSO gameState;
    DynamicPoolSO pools;
    GameEvent initManagerEvent;
    GameEvent prepareSceneEvent;
    std::unique_ptr<engine::PreferenceStore> store;
    std::unique_ptr<PlayerPrefSO> prefs;
    engine::Scene scene;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(StartUp, FirstStartOpensOnStageZeroInNormalMode) {
    gameState.currentGameMode = GameMode::Extreme;
    gameState.currentStage = 7;
    testsupport::LogCapture log;
    Run();
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "prepare stage 0 Normal loading hidden"}));
    EXPECT_TRUE(log.Contains("Starting on stage 0 (Normal)")) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogLevel::Debug, "Preload skipped: no backend client yet"), 1) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Dump();
}

TEST_F(StartUp, AStoredProfileResumesOnItsNormalStageWithItsItemsWorn) {
    UserModel user;
    user.unlocked_stage = 12;
    user.unlocked_extreme_stage = 4;
    user.user_equips = {{101, true}};
    StoreProfile(user);

    // Leftovers a start must clear.
    gameState.isPreloaded = true;
    gameState.tempServerUserModel = std::make_shared<UserModel>();
    gameState.currentGameMode = GameMode::Extreme;
    engine::GameObject& pooled = scene.CreateTemplate("Pooled", [](engine::GameObject&) {});
    pools.GetObjectFromPool(pooled, nullptr, 1);
    ASSERT_NE(pools.FindPool(pooled), nullptr);

    Run();
    // The glasses show only if the catalogue was indexed before the profile was loaded.
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "prepare stage 12 Normal loading hidden glasses on"}));
    EXPECT_FALSE(gameState.isPreloaded);
    EXPECT_EQ(gameState.tempServerUserModel, nullptr);
    EXPECT_EQ(pools.FindPool(pooled), nullptr);
    EXPECT_TRUE(foods.isInit());
    EXPECT_EQ(levels.levelSOs.size(), 3u);
}

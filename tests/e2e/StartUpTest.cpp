#include <gtest/gtest.h>

#include "app/SharedAssets.h"
#include "engine/Scene.h"
#include "tests/support/GameHarness.h"
#include "tests/support/LogCapture.h"

TEST(StartUp, TheGameStartsHeadlessAndRunsOnTheFixedFrameTime) {
    testsupport::GameHarness game;
    ASSERT_NE(&game.runtime(), nullptr);
    const double before = game.runtime().scene().clock().Time();
    game.Advance(1.0);
    EXPECT_NEAR(game.runtime().scene().clock().Time() - before, 1.0, 1e-4);
    EXPECT_EQ(game.runtime().scene().clock().FrameCount(), 61u) << "the start frame and one second";
}

TEST(StartUp, ARestartResumesOnTheStoredStage) {
    testsupport::GameHarness game;
    app::SharedAssets* assets = game.runtime().assets();
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(assets->gameStateSO.currentStage, 0) << "a new device starts on the first stage";
    assets->playerPrefSO.userModel().unlocked_stage = 12;
    assets->playerPrefSO.userModel().unlocked_extreme_stage = 3;
    assets->playerPrefSO.SaveUserInPlayerPref();

    testsupport::LogCapture log;
    game.Restart();
    assets = game.runtime().assets();
    EXPECT_EQ(assets->gameStateSO.currentStage, 12);
    EXPECT_EQ(assets->gameStateSO.currentGameMode, game::GameMode::Normal);
    EXPECT_TRUE(log.Contains("Starting on stage 12 (Normal)")) << log.Dump();
}

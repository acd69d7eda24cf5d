#include <gtest/gtest.h>

#include "app/SharedAssets.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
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

TEST(StartUp, TheHarnessClicksUiElementsThroughTheFingerPath) {
    testsupport::GameHarness game;
    engine::GameObject& menu =
        game.runtime().scene().CreateObject("TestPanel", &game.runtime().canvas().root());
    engine::UiRect::Of(menu).SetAnchored({0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 200.0f});
    menu.AddComponent<engine::UiImage>(engine::Color::White());
    int clicks = 0;
    menu.AddComponent<engine::UiButton>().onClick.AddListener([&clicks] { ++clicks; });
    engine::GameObject& caption = game.runtime().scene().CreateObject("Caption", &menu);
    caption.AddComponent<engine::UiText>("Press me");
    game.Frames(1);
    game.Click("TestPanel");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(game.Label("TestPanel"), "Press me");
}

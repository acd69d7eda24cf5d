/*
 * Plays a round through the real menus, loses it by raising the game-over event and checks what
 * the player gets next: a revive for a watched video, nothing for a skipped one, or a retry. A
 * test that uses a video sets its outcome first, then starts the round, raises the loss, waits out
 * the menu's delay, clicks and lets the video run.
 */
#include <gtest/gtest.h>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "engine/Scene.h"
#include "engine/ads/AdsService.h"
#include "engine/ui/UiImage.h"
#include "game/framework/ImageLoader.h"
#include "tests/support/GameHarness.h"

namespace {

class RoundLost : public ::testing::Test {
  protected:
    RoundLost() : a(*game.runtime().assets()) {}

    void StartRound() {
        game.Click("StartMenu/PlayButton");
        game.Click("TutorialTapArea");
        game.Advance(2.0);  // the countdown, then the first foods
        ASSERT_EQ(a.gameStateSO.currentGameState, game::GameState::InGame);
    }
    // What the character raises when a wrong food reaches its mouth.
    void EatWrongFood() { a.gameOverEvent.Raise(); }

    // Changes a copy of the current settings, so the fields not named here keep their values. With
    // no ready delay and a half-second video the wait stays short.
    void UseVideos(engine::AdOutcome outcome) {
        engine::AdsSettings settings = game.runtime().ads().settings();
        settings.outcome = outcome;
        settings.readyDelaySeconds = 0.0;
        settings.videoSeconds = 0.5;
        game.runtime().ads().SetSettings(settings);
    }
    // Both waits stop after 600 frames, so a video that never starts fails the assertion instead
    // of hanging the test.
    void WatchVideo() {
        for (int i = 0; i < 600 && !game.runtime().ads().IsShowing(); ++i)
            game.Frames(1);
        ASSERT_TRUE(game.runtime().ads().IsShowing());
        for (int i = 0; i < 600 && game.runtime().ads().IsShowing(); ++i)
            game.Frames(1);
        game.Frames(2);
    }

    // Declared before the reference below, because members are built in this order and the
    // constructor binds that reference from the harness.
    testsupport::GameHarness game;
    app::SharedAssets& a;
};

}  // namespace

TEST_F(RoundLost, GameOverAfterADelayThenAWatchedVideoRevivesOnceWithTheSameSequenceAndScore) {
    UseVideos(engine::AdOutcome::Finish);
    StartRound();
    a.playerStateSO.score = 42;
    // A copy, since plain auto drops a reference: the later comparison is with the sequence as it
    // stood before the loss.
    const auto sequence = a.gameStateSO.foodSequence();
    const int position = a.playerStateSO.currentSequence;

    EatWrongFood();
    EXPECT_EQ(a.gameStateSO.currentGameState, game::GameState::GameOver);
    game.Advance(0.3);
    EXPECT_FALSE(game.IsShown("GameOverMenu")) << "the menu waits 0.4 s";
    // Now 0.5 s after the loss, past the delay that the check at 0.3 s fell short of.
    game.Advance(0.2);
    ASSERT_TRUE(game.IsShown("GameOverMenu"));
    EXPECT_TRUE(game.IsShown("ReviveOffer"));

    game.Click("ReviveButton");
    WatchVideo();
    EXPECT_FALSE(game.IsShown("GameOverMenu"));
    EXPECT_TRUE(game.IsShown("InGameUi"));
    game.Advance(1.6);  // the countdown before play goes on
    EXPECT_EQ(a.gameStateSO.currentGameState, game::GameState::InGame);
    EXPECT_EQ(a.gameStateSO.foodSequence(), sequence);
    EXPECT_EQ(a.playerStateSO.currentSequence, position);
    EXPECT_EQ(a.playerStateSO.score, 42);

    EatWrongFood();
    game.Advance(0.5);
    ASSERT_TRUE(game.IsShown("GameOverMenu"));
    EXPECT_FALSE(game.IsShown("ReviveOffer")) << "one revive per round";
    game.Click("GameOverCloseButton");
    EXPECT_TRUE(game.IsShown("StartMenu"));
    EXPECT_EQ(a.gameStateSO.currentGameState, game::GameState::Pending);
}

TEST_F(RoundLost, ASkippedVideoGivesNothing) {
    UseVideos(engine::AdOutcome::Skip);
    StartRound();
    EatWrongFood();
    game.Advance(0.5);
    game.Click("ReviveButton");
    WatchVideo();
    EXPECT_TRUE(game.IsShown("GameOverMenu"));
    EXPECT_EQ(a.gameStateSO.currentGameState, game::GameState::GameOver);
}

// The game-over card holds up the food that made the character sick.
TEST_F(RoundLost, TheGameOverCardShowsTheWrongFood) {
    StartRound();
    const std::int64_t wrong = a.gameStateSO.foodList().back();
    a.playerStateSO.wrongFoodId = wrong;  // as the character notes it when it eats the food
    EatWrongFood();
    game.Advance(0.5);
    ASSERT_TRUE(game.IsShown("GameOverMenu/Panel/WrongFood"));
    EXPECT_EQ(
        game.Find("GameOverMenu/Panel/WrongFood/Picture")->GetComponent<engine::UiImage>()->sprite,
        game::ImageLoader::LoadSprite("emoji/" + game.runtime().data().foodCollection.Get(wrong)->emoji));

    // A new round starts with no wrong food noted.
    game.Advance(5.5);
    // The 5.5 s outlast the five-second revive offer, after which Retry can be clicked.
    game.Click("RetryButton");
    EXPECT_EQ(a.playerStateSO.wrongFoodId, -1);
}

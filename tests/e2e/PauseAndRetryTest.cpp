/*
 * Drives the whole game with clicks, drags, back keys, window events and raised game events, and
 * checks how a round is paused, left, lost, finished and restarted, and how the game is quit. Each
 * test gets its own game from the fixture; the round tests go through StartRound, the two quit
 * tests begin on the start menu. Gold and stage are set through the shared assets before the round
 * starts, the score after it. Screens are then checked by the objects shown, and the waits are
 * chosen against the countdown, the revive offer and the animations.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ui/UiRect.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

// A round in play, as a player gets one: Play, the tutorial tapped away, the countdown over.
class PauseAndRetry : public ::testing::Test {
  protected:
    app::SharedAssets& a() { return *game.runtime().assets(); }

    // The two seconds carry the round past its countdown. InGame alone does not prove that food is
    // falling, since the state stays the same under the pause menu. A failed ASSERT leaves only
    // this helper, not the calling test.
    void StartRound() {
        game.Click("StartMenu/PlayButton");
        game.Click("TutorialTapArea");
        game.Advance(2.0);
        ASSERT_EQ(a().gameStateSO.currentGameState, game::GameState::InGame);
    }
    GameHarness game;
};

}  // namespace

TEST_F(PauseAndRetry, TheBackKeyPausesAndResumeCountsDownThenPlayGoesOnWithTheSameSequenceAndScore) {
    StartRound();
    // Values other than zero, so a resume that started the round afresh would be noticed.
    a().playerStateSO.score = 120;
    a().playerStateSO.currentSequence = 1;
    // Taken by value, so it keeps the order of foods as it was before the pause for the comparison
    // after it.
    const std::vector<std::int64_t> sequence = a().gameStateSO.foodSequence();
    int spawns = 0;
    {
        // The probe joins after the round's own spawn routine has started, so the count begins at
        // 0 and shows only what resuming starts.
        engine::GameObject& probe = game.runtime().scene().CreateObject("Probe");
        probe.SetActive(false);
        app::Listen(probe, a().startSpawnFoodEvent, [&spawns] { ++spawns; });
        probe.SetActive(true);
    }

    game.PressBack();
    ASSERT_TRUE(game.IsShown("PauseMenu")) << "the back key in a round does not pause";
    // Pausing is a menu over the round and no state of its own: the round stays InGame.
    EXPECT_EQ(a().gameStateSO.currentGameState, game::GameState::InGame);
    game.Advance(3.0);
    EXPECT_EQ(spawns, 0) << "food keeps coming while paused";

    game.Click("ResumeButton");
    EXPECT_FALSE(game.IsShown("PauseMenu"));
    EXPECT_TRUE(game.IsShown("InGameUi/Countdown")) << "Resume counts down";
    game.Advance(1.6);
    EXPECT_EQ(spawns, 1) << "play goes on after the countdown";
    EXPECT_EQ(a().gameStateSO.foodSequence(), sequence);
    EXPECT_EQ(a().playerStateSO.score, 120);
    EXPECT_EQ(a().playerStateSO.currentSequence, 1);

    // During the countdown too.
    game.PressBack();
    ASSERT_TRUE(game.IsShown("PauseMenu"));
    game.Click("ResumeButton");
    // 0.7 s is partway through a countdown that needs up to 1.6 s, so this pause cuts it short.
    // The 3 s that follow would let a countdown still running underneath finish and raise the
    // count.
    game.Advance(0.7);
    game.PressBack();
    ASSERT_TRUE(game.IsShown("PauseMenu")) << "the countdown cannot be paused";
    game.Advance(3.0);
    EXPECT_EQ(spawns, 1) << "a countdown cut by a pause still started the spawning";
    game.PressBack();  // the back key on the pause menu resumes
    EXPECT_FALSE(game.IsShown("PauseMenu"));
    game.Advance(1.6);
    // The resume after the cut runs a countdown again and adds exactly one spawn, from 1 to 2.
    EXPECT_EQ(spawns, 2);
}

TEST_F(PauseAndRetry, ComingBackToTheWindowMidRoundShowsThePauseMenu) {
    StartRound();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    game.runtime().window().DispatchEvent(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    game.runtime().window().DispatchEvent(e);
    game.Frames(2);
    EXPECT_TRUE(game.IsShown("PauseMenu"));

    // Outside a round a return changes nothing.
    game.Click("PauseHomeButton");
    // The event still holds the focus gain from above, so this first tries a return with no loss
    // before it; a full loss and return follow.
    game.runtime().window().DispatchEvent(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    game.runtime().window().DispatchEvent(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    game.runtime().window().DispatchEvent(e);
    game.Frames(2);
    EXPECT_FALSE(game.IsShown("PauseMenu"));
    EXPECT_TRUE(game.IsShown("StartMenu"));
}

TEST_F(PauseAndRetry, HomeFromThePauseEndsTheRoundWithNoGoldPaid) {
    a().playerPrefSO.userModel().gold = 50;
    StartRound();
    // A score worth having when the player leaves: the gold must stay at the 50 set before the
    // round, and the score must go back to 0.
    a().playerStateSO.score = 300;
    game.PressBack();
    game.Click("PauseHomeButton");
    EXPECT_EQ(a().gameStateSO.currentGameState, game::GameState::Pending);
    EXPECT_TRUE(game.IsShown("StartMenu"));
    EXPECT_FALSE(game.IsShown("InGameUi"));
    EXPECT_FALSE(game.IsShown("PauseMenu"));
    EXPECT_EQ(a().playerPrefSO.userModel().gold, 50);
    EXPECT_EQ(a().playerStateSO.score, 0);
    game.Advance(3.0);
    // After three seconds nothing left over from the round may cover the start menu, so the
    // topmost object at this point has to be the Play button. The condition guards against finding
    // no object at all.
    EXPECT_EQ(game.TopmostAt({540, 1190}) ? game.TopmostAt({540, 1190})->name : "", "PlayButton");
}

TEST_F(PauseAndRetry, RetryAfterAGameOverStartsTheSameStageThroughTheRoundFlow) {
    // Play takes up the unlocked stage, so the round lost and the round retried must both be stage
    // 4, not the first one.
    a().playerPrefSO.userModel().unlocked_stage = 4;
    StartRound();
    a().gameOverEvent.Raise();
    ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("GameOverMenu"); }));
    game.Advance(5.5);  // the offer runs out; Retry stays
    ASSERT_TRUE(game.IsShown("RetryButton"));
    game.Click("RetryButton");
    EXPECT_EQ(a().gameStateSO.currentGameState, game::GameState::InGame);
    EXPECT_EQ(a().gameStateSO.currentStage, 4);
    EXPECT_TRUE(a().gameStateSO.canRevive) << "a new round offers a revive again";
    EXPECT_FALSE(game.IsShown("StartMenu"));
    ASSERT_TRUE(game.IsShown("TutorialTapArea"));
    game.Click("TutorialTapArea");
    game.Advance(2.0);
    engine::GameObject* player = game.runtime().scene().Find("Player");
    ASSERT_NE(player, nullptr);
    // The drag runs 320 pixels to the left, from 540 to 220, and the character must end more than
    // half a unit left of this position.
    const float before = player->transform().Position().x;
    game.Drag({540, 1700}, {220, 1700});
    EXPECT_LT(player->transform().Position().x, before - 0.5f)
        << "the character is up and follows the finger";
}

TEST_F(PauseAndRetry, TheLevelCompleteMenuOffersHomeBesideNextStage) {
    StartRound();
    a().levelCompleteEvent.Raise();
    ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("LevelCompleteHomeButton"); }));
    // The coins fly up from the character into the gold card's coin and are gone on arrival.
    engine::GameObject* coin = game.Find("LevelCompleteMenu/CoinFlight")->GetChild(0);
    // The y axis of these rectangles points down: the coin starts at a larger y than its target
    // and its y shrinks as it rises.
    const engine::Vector2 target =
        engine::UiRect::Of(*game.Find("LevelCompleteMenu/Panel/GoldCard/Coin")).centre();
    game.Frames(2);
    ASSERT_TRUE(coin->activeInHierarchy());
    const float early = engine::UiRect::Of(*coin).centre().y;
    EXPECT_GT(early, target.y + 400.0f) << "it leaves from down by the character";
    game.Advance(0.25);
    ASSERT_TRUE(coin->activeInHierarchy());
    EXPECT_NEAR(engine::UiRect::Of(*coin).centre().y, target.y, 120.0f) << "nearly there";
    EXPECT_LT(engine::UiRect::Of(*coin).centre().y, early);
    // Confetti bursts over the card and the dimmed round, and is gone again without taking a tap.
    game.Advance(0.3);
    // About 0.58 s after the menu appeared: two frames, 0.25 s and 0.3 s.
    EXPECT_FALSE(coin->activeInHierarchy()) << "landed";
    engine::GameObject* confetti = game.Find("LevelCompleteMenu/Confetti");
    ASSERT_NE(confetti, nullptr);
    // Later siblings are drawn over earlier ones, so the confetti needs the higher index.
    EXPECT_GT(confetti->GetSiblingIndex(), game.Find("LevelCompleteMenu/Panel")->GetSiblingIndex())
        << "drawn over the card";
    EXPECT_TRUE(confetti->GetChild(0)->activeInHierarchy());
    game.Advance(1.5);
    EXPECT_FALSE(confetti->GetChild(0)->activeInHierarchy());
    // The eighth coin stands for the rest of the flight; by now about 2.1 s have passed.
    EXPECT_FALSE(game.Find("LevelCompleteMenu/CoinFlight")->GetChild(7)->activeInHierarchy()) << "all landed";
    game.Click("LevelCompleteHomeButton");
    EXPECT_TRUE(game.IsShown("StartMenu"));
    EXPECT_EQ(a().gameStateSO.currentStage, 1) << "Home goes on to the next stage too";
    // Stages are counted from zero inside and from one on screen, so stage 1 reads as 2.
    EXPECT_EQ(game.Label("StartMenu/StageCard/StageText"), a().localization.GetTextByKey("Stage") + " 2");
}

// Cancelling must leave no trace: the quit flag stays false and the next back key asks again. The
// window only records the request, so the test can read it afterwards.
TEST_F(PauseAndRetry, TheBackKeyOnTheStartMenuAsksWhetherToQuit) {
    game.PressBack();
    ASSERT_TRUE(game.IsShown("QuitMenu"));
    game.Click("QuitCancelButton");
    EXPECT_FALSE(game.IsShown("QuitMenu"));
    EXPECT_FALSE(game.runtime().window().quitRequested());
    game.PressBack();
    game.Click("QuitButton");
    EXPECT_TRUE(game.runtime().window().quitRequested());
}

// On the quit menu the back key confirms, unlike on the pause menu, where it closes the menu and
// resumes.
TEST_F(PauseAndRetry, ASecondBackKeyAtTheStartMenuLeavesTheGameAsOnAPhone) {
    game.PressBack();
    ASSERT_TRUE(game.IsShown("QuitMenu"));
    EXPECT_FALSE(game.runtime().window().quitRequested());
    game.PressBack();
    EXPECT_TRUE(game.runtime().window().quitRequested());
}

// A lost round is two taps and under two seconds from the next round of the same stage, even while the revive
// offer still runs, and taking Retry then spends no revive.
TEST_F(PauseAndRetry, RetryDuringTheReviveOfferPlaysTheSameStageAgainInTwoTaps) {
    // Chosen before the round starts, so the check at the end can tell that Retry kept the stage.
    a().gameStateSO.SelectStage(game::GameMode::Normal, 0);
    StartRound();
    a().gameOverEvent.Raise();
    // Scene time at the moment of the loss. The two waits below allow a second each, and the check
    // after them holds the whole way to two seconds.
    const double lost = game.runtime().scene().clock().Time();
    ASSERT_TRUE(game.AdvanceUntil(1.0, [&] { return game.IsShown("RetryButton"); }));
    EXPECT_TRUE(game.IsShown("ReviveOffer")) << "Retry does not take the offer's place";
    game.Click("RetryButton");  // tap 1
    ASSERT_TRUE(game.IsShown("TutorialTapArea"));
    // A tap at a bare point, not a click on a named object, shows that the player need not aim.
    game.Tap({540, 1200});  // tap 2: anywhere dismisses the tutorial
    ASSERT_TRUE(game.AdvanceUntil(1.0, [&] { return !game.IsShown("TutorialTapArea"); }));
    EXPECT_LE(game.runtime().scene().clock().Time() - lost, 2.0) << "from the loss to the countdown";
    EXPECT_TRUE(game.IsShown("InGameUi"));
    // The countdown ends and food falls.
    engine::GameObject* spawner = game.runtime().scene().Find("FoodSpawner");
    ASSERT_NE(spawner, nullptr);
    EXPECT_TRUE(game.AdvanceUntil(2.5, [&] {
        // The spawner may hold foods that are switched off, so one active child is what counts as
        // food falling.
        for (int i = 0; i < spawner->childCount(); ++i)
            if (spawner->GetChild(i)->activeInHierarchy()) return true;
        return false;
    })) << "no food falls";
    EXPECT_EQ(a().gameStateSO.currentStage, 0);
    EXPECT_TRUE(a().gameStateSO.canRevive) << "the new round has its own revive";
    EXPECT_EQ(a().gameStateSO.currentGameState, game::GameState::InGame);
}

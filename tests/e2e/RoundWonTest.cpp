/*
 * Plays whole rounds with the harness's autoplay bot and checks that a win pays gold, unlocks the
 * next stage, reaches the stored profile and leads on through the level-complete menu.
 */
#include <gtest/gtest.h>

#include "app/SharedAssets.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "tests/support/GameHarness.h"

namespace {}  // namespace

TEST(RoundWon, GoldIsPaidTheStageUnlockedTheProfileStoredAndTheNextStageStartsFromTheMenu) {
    testsupport::GameHarness game(7, /*autoplay=*/true);
    app::SharedAssets& a = *game.runtime().assets();
    ASSERT_TRUE(game.AdvanceUntil(60.0, [&] {
        return a.gameStateSO.currentGameState == game::GameState::LevelComplete;
    })) << "the bot did not finish the first stage";
    const std::int64_t gold = a.playerPrefSO.userModel().gold;
    EXPECT_GT(gold, 0) << "the score is paid as gold";
    EXPECT_EQ(a.playerPrefSO.userModel().unlocked_stage, 1);
    // The raw stored text is searched, so this checks what was written out and not just the model
    // in memory; the match needs JSON with no space after the colon.
    const std::string stored = game.runtime().store().GetString("user");
    EXPECT_NE(stored.find("\"unlocked_stage\":1"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"gold\":" + std::to_string(gold)), std::string::npos) << stored;

    ASSERT_TRUE(game.AdvanceUntil(3.0, [&] { return game.IsShown("LevelCompleteMenu"); }));
    // The bot taps on: the level-complete menu's close moves to the next stage and starts it.
    ASSERT_TRUE(
        game.AdvanceUntil(5.0, [&] { return a.gameStateSO.currentGameState == game::GameState::InGame; }));
    // Stages count from zero, so 1 is the second stage.
    EXPECT_EQ(a.gameStateSO.currentStage, 1);
}

TEST(RoundWon, AutoplayClearsThreeStagesInAMinuteFromAFreshProfile) {
    testsupport::GameHarness game(3, /*autoplay=*/true);
    game.Advance(60.0);
    EXPECT_GE(game.runtime().assets()->playerPrefSO.userModel().unlocked_stage, 3);
}

// What a player sees of their progress: each completed level's stars in Level Select and its best score to
// beat in the HUD, kept over a relaunch.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/SharedAssets.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/menus/LevelItem.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

class Progress : public ::testing::Test {
  protected:
    app::SharedAssets& a() { return *game.runtime().assets(); }

    bool AdvanceUntil(double seconds, const std::function<bool()>& done) {
        const double end = game.runtime().scene().clock().Time() + seconds;
        while (!done()) {
            if (game.runtime().scene().clock().Time() > end) return false;
            game.Frames(1);
        }
        return true;
    }
    // Wins the round in play with `score`, and goes home from the level-complete menu.
    void WinWith(int score) {
        ASSERT_TRUE(AdvanceUntil(2.0, [&] { return game.IsShown("TutorialTapArea"); }));
        game.Click("TutorialTapArea");
        game.Advance(1.0);
        a().playerStateSO.score = score;
        a().levelCompleteEvent.Raise();
        ASSERT_TRUE(AdvanceUntil(3.0, [&] { return game.IsShown("LevelCompleteHomeButton"); }));
        game.Click("LevelCompleteHomeButton");
        ASSERT_TRUE(AdvanceUntil(3.0, [&] { return game.IsShown("StartMenu/PlayButton"); }));
    }
    int Stars(int level) {
        game.Click("StartMenu/LevelSelectButton");
        const engine::GameObject* item = game.Find("Level " + std::to_string(level));
        EXPECT_NE(item, nullptr);
        const int stars = item ? item->GetComponent<game::LevelItem>()->StarCount() : -1;
        const engine::GameObject* row = item ? item->Find("Stars") : nullptr;
        EXPECT_TRUE(row && row->activeInHierarchy() == (stars > 0)) << "the stars shown are the stars earned";
        game.Click("LevelCloseButton");
        return stars;
    }

    GameHarness game;
};

}  // namespace

TEST_F(Progress, AWonRoundsStarsAndBestStayOverARelaunchAndOnlyABetterScoreRaisesThem) {
    // Stage 1's combo of 3 foods pays 3 eaten alone: 2 stars from 4.5, 3 from 6.
    game.Click("StartMenu/PlayButton");
    WinWith(4);
    EXPECT_EQ(Stars(1), 1);
    EXPECT_EQ(Stars(2), 0) << "the next level is reached, not done";

    game.Click("StartMenu/LevelSelectButton");
    game.Click("Level 1");
    ASSERT_TRUE(AdvanceUntil(2.0, [&] { return game.IsShown("BestText"); }));
    EXPECT_EQ(game.Label("BestText"), a().localization.GetTextByKey("Best") + " 4");
    WinWith(6);
    EXPECT_EQ(Stars(1), 3);

    game.Restart();
    EXPECT_EQ(Stars(1), 3);
    game.Click("StartMenu/LevelSelectButton");
    game.Click("Level 1");
    ASSERT_TRUE(AdvanceUntil(2.0, [&] { return game.IsShown("BestText"); }));
    EXPECT_EQ(game.Label("BestText"), a().localization.GetTextByKey("Best") + " 6");
    WinWith(2);  // a weaker replay keeps the best
    EXPECT_EQ(Stars(1), 3);
    EXPECT_EQ(a().playerPrefSO.StageBest(0, 0)->score, 6);
    // Play goes on from the furthest stage, not the one replayed.
    EXPECT_EQ(game.Label("StartMenu/StageCard/StageText"), a().localization.GetTextByKey("Stage") + " 2");
}

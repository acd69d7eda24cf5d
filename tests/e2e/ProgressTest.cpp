// What a player sees of their progress: each completed level's stars in Level Select and its best score to
// beat in the HUD, kept over a relaunch.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/framework/AudioSOGameEventListener.h"
#include "game/framework/GameUtil.h"
#include "game/menus/LevelItem.h"
#include "game/menus/StartMenu.h"
#include "game/profile/DailyGift.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

class Progress : public ::testing::Test {
  protected:
    app::SharedAssets& a() { return *game.runtime().assets(); }

    // Wins the round in play with `score`, and goes home from the level-complete menu.
    void WinWith(int score) {
        ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("TutorialTapArea"); }));
        game.Click("TutorialTapArea");
        game.Advance(1.0);
        a().playerStateSO.score = score;
        a().levelCompleteEvent.Raise();
        ASSERT_TRUE(game.AdvanceUntil(3.0, [&] { return game.IsShown("LevelCompleteHomeButton"); }));
        game.Click("LevelCompleteHomeButton");
        ASSERT_TRUE(game.AdvanceUntil(3.0, [&] { return game.IsShown("StartMenu/PlayButton"); }));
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
    ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("BestText"); }));
    EXPECT_EQ(game.Label("BestText"), a().localization.GetTextByKey("Best") + " 4");
    WinWith(6);
    EXPECT_EQ(Stars(1), 3);

    game.Restart();
    EXPECT_EQ(Stars(1), 3);
    game.Click("StartMenu/LevelSelectButton");
    game.Click("Level 1");
    ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("BestText"); }));
    EXPECT_EQ(game.Label("BestText"), a().localization.GetTextByKey("Best") + " 6");
    WinWith(2);  // a weaker replay keeps the best
    EXPECT_EQ(Stars(1), 3);
    EXPECT_EQ(a().playerPrefSO.StageBest(0, 0)->score, 6);
    // Play goes on from the furthest stage, not the one replayed.
    EXPECT_EQ(game.Label("StartMenu/StageCard/StageText"), a().localization.GetTextByKey("Stage") + " 2");
}

// The daily gift by a clock the test sets: once a day, growing over days in a row, back to the first day's
// after a day missed, and nothing for a clock turned back.
TEST_F(Progress, TheDailyGiftComesOnceADayGrowsWithTheDaysInARowAndIsNotGainedByTurningTheClockBack) {
    auto* start = game.Find("StartMenu")->GetComponent<game::StartMenu>();
    ASSERT_NE(start, nullptr);
    const game::DailyGift gift = a().data.dailyGift;  // a copy: a relaunch makes the data anew
    engine::Instant clock = *engine::DateTime::Parse("2027-03-10T09:00:00");
    start->now = [&clock] { return clock; };
    const auto reopen = [&] {
        a().closeMenuEvent.Raise(a().startMenuID.Value);
        game.Frames(1);
        a().openMenuEvent.Raise(a().startMenuID.Value);
        game.Frames(1);
    };
    const auto day = [&](const char* at) {
        clock = *engine::DateTime::Parse(at);
        reopen();
    };
    int giftSounds = 0;
    auto& ear = game.runtime().scene().CreateObject("Ear").AddComponent<game::AudioSOGameEventListener>(
        a().playSfxEvent);
    ear.Response.Bind([&](game::AudioSO* const& sound) { giftSounds += sound == &a().sounds.gift; });
    std::int64_t gold = a().playerPrefSO.userModel().gold;
    const auto take = [&](std::int64_t expected) {
        SCOPED_TRACE(engine::DateTime::FormatRoundTrip(clock));
        ASSERT_TRUE(game.IsShown("DailyGiftButton")) << "no gift offered";
        EXPECT_EQ(game.Label("DailyGiftButton"),
                  "+" + game::GameUtil::FormatDouble(static_cast<double>(expected)));
        game.Click("DailyGiftButton");
        gold += expected;
        EXPECT_EQ(a().playerPrefSO.userModel().gold, gold);
        EXPECT_EQ(game.Label("StartMenu/GoldPill/GoldText"),
                  game::GameUtil::FormatDouble(static_cast<double>(gold)));
        EXPECT_FALSE(game.IsShown("DailyGiftButton")) << "taken for today";
    };

    day("2027-03-10T09:00:00");
    take(gift.GoldFor(1));
    EXPECT_EQ(giftSounds, 1) << "the gift is heard";
    day("2027-03-10T23:59:00");
    EXPECT_FALSE(game.IsShown("DailyGiftButton")) << "once a day";
    day("2027-03-11T00:01:00");
    take(gift.GoldFor(2));
    day("2027-03-12T18:00:00");
    take(gift.GoldFor(3));
    EXPECT_GT(gift.GoldFor(3), gift.GoldFor(1));
    day("2027-03-11T12:00:00");  // the clock turned back
    EXPECT_FALSE(game.IsShown("DailyGiftButton")) << "a clock turned back gains nothing";
    day("2027-03-14T08:00:00");  // a day missed
    take(gift.GoldFor(1));

    // Kept over a relaunch: the day taken and the days in a row.
    game.Restart();
    start = game.Find("StartMenu")->GetComponent<game::StartMenu>();
    start->now = [&clock] { return clock; };
    reopen();
    EXPECT_FALSE(game.IsShown("DailyGiftButton"));
    EXPECT_EQ(a().playerPrefSO.userModel().gift_day, "2027-03-14");
    EXPECT_EQ(a().playerPrefSO.userModel().gift_streak, 1);
    day("2027-03-15T08:00:00");
    take(gift.GoldFor(2));
}

// The days in a row stop growing at the cap the data sets.
TEST(DailyGift, TheGiftGrowsUpToItsCapAndOnlyForADayRightAfterTheLast) {
    game::DailyGift gift;
    ASSERT_TRUE(game::DailyGift::Parse(
        R"({"first_day_gold": 100, "gold_per_day_in_a_row": 50, "days_in_a_row_cap": 3})", "daily_gift.json",
        gift));
    EXPECT_EQ(gift.GoldFor(1), 100);
    EXPECT_EQ(gift.GoldFor(3), 200);
    EXPECT_EQ(gift.GoldFor(9), 200) << "capped";
    EXPECT_EQ(gift.StreakOn("2027-02-28", 2, "2027-03-01"), 3);
    EXPECT_EQ(gift.StreakOn("2027-02-28", 3, "2027-03-01"), 3) << "capped";
    EXPECT_EQ(gift.StreakOn("2027-02-27", 2, "2027-03-01"), 1) << "a day missed";
    EXPECT_EQ(gift.StreakOn("", 0, "2027-03-01"), 1);
    EXPECT_TRUE(game::DailyGift::IsDue("", "2027-03-01"));
    EXPECT_FALSE(game::DailyGift::IsDue("2027-03-01", "2027-03-01"));
    EXPECT_FALSE(game::DailyGift::IsDue("2027-03-02", "2027-03-01"));
    for (const char* bad : {R"({"first_day_gold": -1, "gold_per_day_in_a_row": 50, "days_in_a_row_cap": 3})",
                            R"({"first_day_gold": 100, "days_in_a_row_cap": 3})", "[]", "{"}) {
        game::DailyGift kept;
        const engine::Status s = game::DailyGift::Parse(bad, "daily_gift.json", kept);
        EXPECT_FALSE(s) << bad;
        EXPECT_EQ(kept.firstDayGold, 500) << "a bad file changes nothing";
    }
}

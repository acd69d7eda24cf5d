#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/menus/MenuText.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

constexpr engine::Vector2 FIELD_MIDDLE{540.0f, 960.0f};

// What a round plays: its combo length and how many kinds of food fall.
std::pair<std::size_t, std::size_t> RoundShape(const app::SharedAssets& a) {
    return {a.gameStateSO.foodSequence().size(), a.gameStateSO.foodList().size()};
}

std::string NameOf(const engine::GameObject* o) {
    return o ? o->name : std::string("none");
}

// Every way into a round ends with the player looking at the round: the tutorial and countdown pass, no
// screen is left over the field, and a drag moves the character.
class RoundEntry : public ::testing::Test {
  protected:
    app::SharedAssets& a() { return *game.runtime().assets(); }

    void ExpectThePlayerSeesTheRound(const char* how) {
        SCOPED_TRACE(how);
        ASSERT_EQ(a().gameStateSO.currentGameState, game::GameState::InGame);
        ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("TutorialTapArea"); }))
            << "the tutorial is not shown";
        game.Click("TutorialTapArea");
        game.Advance(2.0);  // the countdown, then the first foods
        EXPECT_TRUE(game.IsShown("InGameUi"));
        EXPECT_EQ(NameOf(game.TopmostAt(FIELD_MIDDLE)), "none") << "something covers the play field";
        engine::GameObject* player = game.runtime().scene().Find("Player");
        ASSERT_NE(player, nullptr);
        // Towards the side with more room, so the field's edge cannot stop it.
        const float before = player->transform().Position().x;
        const float side = before > 0.0f ? -1.0f : 1.0f;
        game.Drag({540.0f, 1700.0f}, {540.0f + side * 320.0f, 1700.0f}, 10);
        EXPECT_GT((player->transform().Position().x - before) * side, 0.5f)
            << "the field did not take the drag";
    }

    // Wins the round in play at once, as the HUD's end button does, and moves on with Next Stage.
    void WinAndGoOn() {
        a().levelCompleteEvent.Raise();
        ASSERT_TRUE(game.AdvanceUntil(3.0, [&] { return game.IsShown("NextStageButton"); }));
        game.Click("NextStageButton");
        ASSERT_TRUE(game.AdvanceUntil(
            3.0, [&] { return a().gameStateSO.currentGameState == game::GameState::InGame; }));
    }

    GameHarness game;
};

}  // namespace

TEST_F(RoundEntry, PlayFromTheStartMenu) {
    game.Click("StartMenu/PlayButton");
    ExpectThePlayerSeesTheRound("start menu");
}

TEST_F(RoundEntry, ALevelChosenInLevelSelectAndTheNextStageAfterIt) {
    a().playerPrefSO.userModel().unlocked_stage = 4;
    game.Click("StartMenu/LevelSelectButton");
    ASSERT_TRUE(game.IsShown("LevelMenu"));
    game.Click("Level 3");
    EXPECT_FALSE(game.IsShown("LevelMenu")) << "level select stays open over the round";
    EXPECT_EQ(a().gameStateSO.currentStage, 2);
    ExpectThePlayerSeesTheRound("level select");
    game.Snapshot("round-from-level-select");

    WinAndGoOn();
    EXPECT_EQ(a().gameStateSO.currentStage, 3);
    ExpectThePlayerSeesTheRound("next stage after level select");
}

TEST_F(RoundEntry, PlayAfterALanguageChange) {
    game.Click("StartMenu/SettingsButton");
    ASSERT_TRUE(game.IsShown("LanguageDropdown"));
    game.Click("LanguageDropdown");
    game.Frames(2);
    // The list opens above everything, in the order English, Traditional Chinese, Simplified Chinese.
    game.Click("Item 1");
    ASSERT_EQ(a().localization.GetTextByKey("Play"), game.Label("StartMenu/PlayButton"));
    ASSERT_NE(game.Label("StartMenu/PlayButton"), "Play") << "the language did not change";
    game.Click("SettingsCloseButton");
    game.Frames(2);
    game.Click("StartMenu/PlayButton");
    ExpectThePlayerSeesTheRound("start menu after a language change");
}

// Stage s plays one level, whether it is chosen in level select, reached in turn or started on after a
// relaunch.
TEST_F(RoundEntry, StageThirtySixPlaysTheSameLevelChosenInLevelSelectAndAfterARelaunch) {
    a().playerPrefSO.userModel().unlocked_stage = 35;
    a().playerPrefSO.SaveUserInPlayerPref();
    game.Click("StartMenu/LevelSelectButton");
    game.Click("Level 36");
    ASSERT_EQ(a().gameStateSO.currentStage, 35);
    const auto chosen = RoundShape(a());
    const game::LevelSO* level = a().data.levelCollection.GetCurrentLevelSO(35);
    ASSERT_NE(level, nullptr);
    const std::string name = level->name;

    game.Restart();
    ASSERT_EQ(a().gameStateSO.currentStage, 35);
    game.Click("StartMenu/PlayButton");
    EXPECT_EQ(RoundShape(a()), chosen);
    ExpectThePlayerSeesTheRound("stage 36 after a relaunch");
    game.Snapshot("hud-12-combo");
    EXPECT_EQ(a().data.levelCollection.GetCurrentLevelSO(35)->name, name);
}

TEST_F(RoundEntry, StagesPlayedInTurnPlayTheLevelsOfAFreshTable) {
    game::LevelCollection fresh;
    fresh.SetLevelSOLinks(a().data.levelCollection.levelSOLinks());
    fresh.levelSOInfinityLoop = a().data.levelCollection.levelSOInfinityLoop;
    fresh.Init();
    game.Click("StartMenu/PlayButton");
    for (int s = 0; s <= 40; ++s) {
        ASSERT_EQ(a().gameStateSO.currentStage, s);
        fresh.PrepareStage(s);
        const game::LevelSO* level = fresh.GetCurrentLevelSO(s);
        EXPECT_EQ(static_cast<int>(a().gameStateSO.foodSequence().size()), level->comboSequenceSize)
            << "stage " << s << " should play " << level->name;
        a().levelCompleteEvent.Raise();
        // Next Stage, and every few stages the review prompt that comes a second later.
        ASSERT_TRUE(game.AdvanceUntil(5.0,
                                      [&] {
                                          if (game.IsShown("NoThanksButton")) game.Click("NoThanksButton");
                                          if (game.IsShown("NextStageButton")) game.Click("NextStageButton");
                                          return a().gameStateSO.currentGameState == game::GameState::InGame;
                                      }))
            << "stage " << s + 1 << " did not start";
    }
}

// Once the stage table has grown for a far stage, the stages on both sides of the linked levels still play
// what a fresh profile plays reaching them in turn, whichever way the round is entered and in either mode.
TEST_F(RoundEntry, StagesPastTheLinkedLevelsPlayAsInTurnAfterTheTableGrewPastThem) {
    game::LevelCollection fresh;
    fresh.SetLevelSOLinks(a().data.levelCollection.levelSOLinks());
    fresh.levelSOInfinityLoop = a().data.levelCollection.levelSOInfinityLoop;
    fresh.Init();
    const int linked = static_cast<int>(fresh.levelSOs.size());
    ASSERT_GT(linked, 2);
    const int furthest = linked + 11;
    // What the HUD shows at the start of each stage's round, for a profile that got there stage by stage.
    std::vector<int> inTurn;
    for (int s = 0; s <= furthest; ++s) {
        fresh.PrepareStage(s);
        inTurn.push_back(fresh.GetCurrentLevelSO(s)->comboSequenceSize);
    }

    a().playerPrefSO.userModel().unlocked_stage = furthest;
    a().playerPrefSO.userModel().unlocked_extreme_stage = furthest;
    a().playerPrefSO.SaveUserInPlayerPref();
    game.Restart();  // the start-up grows the table to the furthest stage
    a().playerPrefSO.SetHasShownExtremeModeAvailable(true);
    const auto expectHud = [&](int stage, const std::string& how) {
        SCOPED_TRACE(how + ", stage " + std::to_string(stage + 1));
        ASSERT_EQ(a().gameStateSO.currentStage, stage);
        ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("TutorialTapArea"); }));
        EXPECT_EQ(game.Label("FoodLeft"),
                  game::MenuText::Captioned("Left", std::to_string(inTurn[static_cast<std::size_t>(stage)])));
    };
    const auto home = [&] {
        game.Click("TutorialTapArea");
        game.Advance(1.0);
        a().gameOverEvent.Raise();
        ASSERT_TRUE(game.AdvanceUntil(3.0, [&] { return game.IsShown("GameOverCloseButton"); }));
        game.Click("GameOverCloseButton");
        ASSERT_TRUE(game.AdvanceUntil(3.0, [&] { return game.IsShown("StartMenu/PlayButton"); }));
    };

    game.Click("StartMenu/PlayButton");
    expectHud(furthest, "Play after a relaunch");
    home();
    for (const char* mode : {"NormalModeButton", "ExtremeModeButton"}) {
        for (int stage : {linked - 1, linked, linked + 1, linked + 4, linked + 5}) {
            game.Click("StartMenu/LevelSelectButton");
            if (game.IsShown(mode)) game.Click(mode);
            game.Click("Level " + std::to_string(stage + 1));
            expectHud(stage, std::string("Level Select, ") + mode);
            EXPECT_EQ(a().gameStateSO.currentGameMode, std::string(mode) == "ExtremeModeButton"
                                                           ? game::GameMode::Extreme
                                                           : game::GameMode::Normal);
            home();
        }
    }
    // Next Stage and Retry, on both sides of the last linked level.
    game.Click("StartMenu/LevelSelectButton");
    if (game.IsShown("NormalModeButton")) game.Click("NormalModeButton");
    game.Click("Level " + std::to_string(linked - 1));
    expectHud(linked - 2, "Level Select");
    for (int stage = linked - 1; stage <= linked + 1; ++stage) {
        game.Click("TutorialTapArea");
        game.Advance(1.0);
        a().levelCompleteEvent.Raise();
        ASSERT_TRUE(game.AdvanceUntil(5.0, [&] {
            if (game.IsShown("NoThanksButton")) game.Click("NoThanksButton");
            if (game.IsShown("NextStageButton")) game.Click("NextStageButton");
            return a().gameStateSO.currentGameState == game::GameState::InGame;
        }));
        expectHud(stage, "Next Stage");
    }
    game.Click("TutorialTapArea");
    game.Advance(1.0);
    a().gameOverEvent.Raise();
    ASSERT_TRUE(game.AdvanceUntil(8.0, [&] { return game.IsShown("RetryButton"); }));
    game.Click("RetryButton");
    expectHud(linked + 1, "Retry");
}

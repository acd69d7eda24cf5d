/*
 * Drives the menus of a round through the whole game in a headless-style harness: a test sets
 * profile and round state, raises a menu channel, lets frames pass, then clicks by object name and
 * reads back labels and visibility. Effects beyond the screen are read from four counters that a
 * listening object in the scene keeps, so a click can be tied to the event it raised. Time matters
 * in many checks, which advance the game's clock to just before and just after a deadline. Each
 * test gets a new harness, and the ads tests add a controllable video service on top. The last
 * test builds its own harness over an edited copy of the data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ads/AdsService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/ads/VideoAdsManager.h"
#include "game/menus/AskReviewMenu.h"
#include "game/menus/LevelCompleteMenu.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestData.h"

namespace {

// The round's menus as a player meets them. The round flow itself (which opens the start menu at start-up
// and the HUD and tutorial at the start of a round) is not part of these screens, so each test opens the
// menus through the menu channels exactly as that flow does, and counts the channels the menus raise.
class RoundMenus : public ::testing::Test {
  protected:
    // `a` is a reference into the runtime that `game` owns, so `game` has to be declared before
    // it: members are initialised in declaration order.
    RoundMenus() : a(*game.runtime().assets()) {
        // Wired while inactive: a listener joins its channel when it is enabled.
        engine::GameObject& probe = game.runtime().scene().CreateObject("ChannelProbe");
        probe.SetActive(false);
        app::Listen(probe, a.startGameEvent, [this] { ++startGames; });
        app::Listen(probe, a.startSpawnFoodEvent, [this] { ++spawns; });
        app::Listen(probe, a.gamePendingEvent, [this] { ++pendings; });
        app::Listen(probe, a.revivePlayerEvent, [this] { ++revives; });
        probe.SetActive(true);
        game.Frames(1);
    }

    // The start menu is open from the start; a round's menus come after it has closed.
    void LeaveStartMenu() {
        a.closeMenuEvent.Raise(a.startMenuID.Value);
        game.Frames(1);
    }

    // Raising the channel does not close what is already open, so a menu opened here can stand
    // over the start menu. The frame afterwards lets the menu settle before a test looks at it.
    void Open(const game::StringVariable& id) {
        a.openMenuEvent.Raise(id.Value);
        game.Frames(1);
    }

    // The names come back in the order of this list, not in the order the menus were opened or
    // stacked, so expected vectors must follow the list. A menu missing from it, such as
    // LevelMenu, goes unnoticed.
    std::vector<std::string> OpenedMenus() const {
        std::vector<std::string> shown;
        for (const char* name : {"StartMenu", "GameModeMenu", "InGameUi", "TutorialMenu", "GameOverMenu",
                                 "LevelCompleteMenu", "AskReviewMenu", "MessageMenu", "Blocker"})
            if (game.IsShown(name)) shown.push_back(name);
        return shown;
    }

    testsupport::GameHarness game;
    // Bound once for the whole test. A relaunch makes the data anew, so a test that restarts the
    // game must fetch the assets again instead of using this reference.
    app::SharedAssets& a;
    int startGames = 0;
    int spawns = 0;
    int pendings = 0;
    int revives = 0;
};

TEST_F(RoundMenus, TheStartMenuShowsGoldStageAndModeAndItsPlayButtonStartsARound) {
    // Seven digits make the label need two separators. Stages are stored from zero and shown from
    // one: unlocked_stage 4 reads "Stage 5", while currentStage 1 would have read "Stage 2", which
    // tells the two sources apart.
    a.playerPrefSO.userModel().gold = 1234567;
    a.playerPrefSO.userModel().unlocked_stage = 4;
    a.gameStateSO.currentStage = 1;  // a replay of stage 2 ended: Play goes on from the furthest
    Open(a.startMenuID);
    ASSERT_TRUE(game.IsShown("StartMenu"));
    EXPECT_EQ(game.Label("StartMenu/GoldPill/GoldText"), "1,234,567");
    EXPECT_EQ(game.Label("StartMenu/StageCard/StageText"), "Stage 5");
    EXPECT_EQ(game.Label("StartMenu/StageCard/GameModeText"), "- Normal Mode -");
    EXPECT_FALSE(game.IsShown("ExtremeModeAvailable")) << "a new profile has not opened Extreme mode";

    game.Click("StartMenu/PlayButton");
    EXPECT_EQ(startGames, 1);
    EXPECT_FALSE(game.IsShown("StartMenu"));
}

TEST_F(RoundMenus, TheExtremeNoticeShowsOnceWhenTenStagesAreDone) {
    a.playerPrefSO.userModel().unlocked_stage = 10;
    // The start menu was already open for a profile with no stages done; opening it again makes it
    // look at the new unlocked_stage.
    Open(a.startMenuID);
    EXPECT_TRUE(game.IsShown("ExtremeModeAvailable"));
    EXPECT_TRUE(a.playerPrefSO.HasShownExtremeModeAvailable());
    // Closing first makes the next line a true second opening, where only the stored flag can hold
    // the notice back, as ten stages are still done.
    a.closeMenuEvent.Raise(a.startMenuID.Value);
    Open(a.startMenuID);
    EXPECT_FALSE(game.IsShown("ExtremeModeAvailable"));
}

// Retry passes through the start menu in one call; the notice waits for an opening the player sees.
TEST_F(RoundMenus, RetryDoesNotUseUpTheExtremeNotice) {
    a.playerPrefSO.userModel().unlocked_stage = 10;
    // Index 9 is the tenth stage, the one whose completion brings unlocked_stage to 10, so the
    // notice is due all through this test.
    a.gameStateSO.SelectStage(game::GameMode::Normal, 9);
    a.startGameEvent.Raise();
    game.Click("TutorialTapArea");
    game.Advance(1.0);
    a.gameOverEvent.Raise();
    game.Advance(6.0);  // past the revive offer
    game.Click("RetryButton");
    game.Frames(2);
    EXPECT_FALSE(game.IsShown("StartMenu"));
    EXPECT_FALSE(a.playerPrefSO.HasShownExtremeModeAvailable()) << "stored as shown, never seen";

    a.gameOverEvent.Raise();
    game.Advance(6.0);
    // Home leads to a start menu that stays on screen, so here the notice may show and be stored
    // as shown.
    game.Click("GameOverCloseButton");
    game.Frames(2);
    ASSERT_TRUE(game.IsShown("StartMenu"));
    EXPECT_TRUE(game.IsShown("ExtremeModeAvailable"));
    EXPECT_TRUE(a.playerPrefSO.HasShownExtremeModeAvailable());
}

TEST_F(RoundMenus, ExtremeModeStaysLockedInTheModeChoiceUntilTenStagesAreDone) {
    // 9 and 10 are the two sides of the unlocking limit: with 9 the lock shows and the mode stays
    // Normal, with 10 the same click switches to Extreme.
    for (const int unlocked : {9, 10}) {
        SCOPED_TRACE("unlocked_stage " + std::to_string(unlocked));
        a.playerPrefSO.userModel().unlocked_stage = unlocked;
        a.gameStateSO.currentGameMode = game::GameMode::Normal;
        Open(a.startMenuID);
        game.Click("StartMenu/ModeButton");
        ASSERT_TRUE(game.IsShown("GameModeMenu"));
        EXPECT_EQ(game.IsShown("ExtremeModeLock"), unlocked < 10);
        if (unlocked < 10) game.Snapshot("mode-locked");
        game.Click("ExtremeModeButton");
        if (unlocked < 10) {
            EXPECT_EQ(a.gameStateSO.currentGameMode, game::GameMode::Normal);
            EXPECT_TRUE(game.IsShown("GameModeMenu"));
            // The tap on the lock says what opens it.
            ASSERT_TRUE(game.IsShown("MessageMenu")) << "a tap on the lock says nothing";
            std::string why = a.localization.GetTextByKey("Extreme Mode Locked Description");
            // Fills the text's placeholder by hand, three characters for "{0}". If a translation
            // lacked it, find would give npos and replace would throw, failing the test.
            why.replace(why.find("{0}"), 3, "10");
            EXPECT_EQ(game.Label("MessageText"), why);
            // The message lies over the mode choice, so it is closed first. In the other branch
            // choosing a mode closes the mode choice by itself, which is why the check after both
            // branches is shared.
            game.Click("MessageCloseButton");
            game.Click("GameModeCloseButton");
        } else {
            EXPECT_EQ(a.gameStateSO.currentGameMode, game::GameMode::Extreme);
            EXPECT_EQ(game.Label("StartMenu/StageCard/GameModeText"), "- Extreme Mode -")
                << "the start menu beneath follows the change";
        }
        EXPECT_FALSE(game.IsShown("GameModeMenu"));
        // Closed so that the next pass opens the start menu afresh with its own unlocked_stage.
        a.closeMenuEvent.Raise(a.startMenuID.Value);
        game.Frames(1);
    }
}

TEST_F(RoundMenus, DismissingTheTutorialCountsDownThreeTwoOneAndThenStartsTheSpawning) {
    // No round is started here, so the stage data is set up directly; the food count checked at
    // the end comes from it.
    a.gameStateSO.InitStageData();
    Open(a.inGameUiID);
    Open(a.tutorialMenuID);
    EXPECT_FALSE(game.IsShown("InGameUi/TopBar/ScoreText/Label")) << "the score waits for the countdown";
    game.Click("TutorialTapArea");
    EXPECT_FALSE(game.IsShown("TutorialMenu"));
    EXPECT_EQ(game.Label("InGameUi/Countdown"), "Starts in... 3");
    game.Advance(0.5);
    EXPECT_EQ(game.Label("InGameUi/Countdown"), "Starts in... 2");
    // Brings the time since the tap to about 1.35 s with no spawning yet; the next 0.2 s reaches
    // about 1.55 s, past it. That fits three steps of half a second, 1.5 s in all.
    game.Advance(0.85);
    EXPECT_EQ(spawns, 0);
    game.Advance(0.2);
    EXPECT_EQ(spawns, 1);
    EXPECT_FALSE(game.IsShown("InGameUi/Countdown"));
    EXPECT_TRUE(game.IsShown("InGameUi/TopBar/ScoreText/Label"));
    EXPECT_EQ(game.Label("InGameUi/TopBar/FoodLeft"),
              "Left: " + std::to_string(a.gameStateSO.foodSequence().size()));
}

TEST_F(RoundMenus, TheBackKeyClosesTheTutorialAndThatStartsTheCountdownToo) {
    // With the start menu gone the HUD is the only menu under the tutorial, which the second press
    // of the back key needs: it must meet the last open menu.
    LeaveStartMenu();
    Open(a.inGameUiID);
    Open(a.tutorialMenuID);
    game.PressBack();
    EXPECT_EQ(OpenedMenus(), (std::vector<std::string>{"InGameUi"}));
    game.Advance(1.6);
    EXPECT_EQ(spawns, 1);
    game.PressBack();
    EXPECT_EQ(OpenedMenus(), (std::vector<std::string>{"InGameUi"})) << "the last menu stays";
}

TEST_F(RoundMenus, TheReviveOfferRunsOutAfterFiveSecondsAndClosingGoesBackToPending) {
    a.gameStateSO.canRevive = true;
    a.playerStateSO.score = 4321;
    Open(a.gameOverMenuID);
    EXPECT_EQ(game.Label("GameOverMenu/Panel/ScoreText"), "4321");
    EXPECT_TRUE(game.IsShown("ReviveOffer"));
    EXPECT_EQ(game.Label("GameOverCloseButton"), "Home");
    EXPECT_TRUE(game.IsShown("RetryButton")) << "Retry stands beside the offer";
    // 4.9 s and then 0.2 s more put the checks on either side of the five-second limit. Running
    // out removes only the offer: the menu stays and no pending event is raised until its button
    // is clicked.
    game.Advance(4.9);
    EXPECT_TRUE(game.IsShown("ReviveOffer"));
    game.Advance(0.2);
    EXPECT_FALSE(game.IsShown("ReviveOffer"));
    EXPECT_TRUE(game.IsShown("GameOverMenu"));
    EXPECT_EQ(game.Label("GameOverCloseButton"), "Home");
    EXPECT_TRUE(game.IsShown("RetryButton"));
    EXPECT_EQ(pendings, 0);
    game.Click("GameOverCloseButton");
    EXPECT_EQ(pendings, 1);
    EXPECT_FALSE(game.IsShown("GameOverMenu"));
    EXPECT_EQ(revives, 0);
}

TEST_F(RoundMenus, ASecondGameOverInARoundOffersNoRevive) {
    LeaveStartMenu();
    a.gameStateSO.canRevive = false;
    Open(a.gameOverMenuID);
    EXPECT_FALSE(game.IsShown("ReviveOffer"));
    EXPECT_EQ(game.Label("GameOverCloseButton"), "Home");
    // Longer than the five seconds an offer lasts, so one that came up late would still be on
    // screen or have had its time.
    game.Advance(5.5);
    EXPECT_FALSE(game.IsShown("ReviveOffer")) << "the offer never shows";
    // Alone on screen, the game-over menu is the last menu: the back key leaves it, the button closes it.
    game.PressBack();
    EXPECT_TRUE(game.IsShown("GameOverMenu"));
    game.Click("GameOverCloseButton");
    EXPECT_EQ(pendings, 1);
}

// The ads front the game-over screen relies on; the tests give the scene one over the runtime's service.
class RoundMenusWithAds : public RoundMenus {
  protected:
    // Changes a copy of the current settings and hands it back, so the settings not named here
    // keep their values. No loading delay and a half-second video keep the tests short. Call it
    // before the revive button is clicked.
    void StartAds(engine::AdOutcome outcome) {
        engine::AdsSettings settings = game.runtime().ads().settings();
        settings.outcome = outcome;
        settings.readyDelaySeconds = 0.0;
        settings.videoSeconds = 0.5;
        game.runtime().ads().SetSettings(settings);
        // Asks for an existing manager first, so calling this twice, or in a scene that has one,
        // adds no second.
        if (!game::VideoAdsManager::Instance(game.runtime().scene()))
            game.runtime()
                .scene()
                .CreateObject("VideoAdsManager")
                .AddComponent<game::VideoAdsManager>(game.runtime().ads(), game.runtime().data().ads.gameId);
        game.Frames(2);
    }
    // Waits in two bounded loops, so a video that never starts or ends cannot hang the run: up to
    // 120 frames for the start, then up to 240 for the end. The failed assertion leaves only this
    // helper, and the calling test goes on.
    void WatchVideo() {
        for (int i = 0; i < 120 && !game.runtime().ads().IsShowing(); ++i)
            game.Frames(1);
        ASSERT_TRUE(game.runtime().ads().IsShowing()) << "the video never started";
        for (int i = 0; i < 240 && game.runtime().ads().IsShowing(); ++i)
            game.Frames(1);
        // One more frame after the video has gone, for its outcome to reach the menus.
        game.Frames(1);
    }
};

TEST_F(RoundMenusWithAds, AVideoWatchedToTheEndRevivesAndReopensTheHud) {
    StartAds(engine::AdOutcome::Finish);
    a.gameStateSO.canRevive = true;
    Open(a.gameOverMenuID);
    game.Click("ReviveButton");
    WatchVideo();
    EXPECT_EQ(revives, 1);
    EXPECT_EQ(pendings, 0);
    EXPECT_FALSE(game.IsShown("GameOverMenu"));
    // The test never opened the HUD itself, so it can only be shown because the revive opened it.
    EXPECT_TRUE(game.IsShown("InGameUi"));
}

TEST_F(RoundMenusWithAds, ASkippedVideoGivesNothing) {
    StartAds(engine::AdOutcome::Skip);
    a.gameStateSO.canRevive = true;
    Open(a.gameOverMenuID);
    game.Click("ReviveButton");
    WatchVideo();
    EXPECT_EQ(revives, 0);
    EXPECT_TRUE(game.IsShown("GameOverMenu"));
    EXPECT_FALSE(game.IsShown("InGameUi"));
}

TEST_F(RoundMenus, AfterStageThreeTheReviewPromptComesASecondLaterAndTheNextStageWaitsForIt) {
    auto* levelComplete = game.Find("LevelCompleteMenu")->GetComponent<game::LevelCompleteMenu>();
    levelComplete->hasStoreApp = [] { return true; };  // a phone's store app takes the link
    auto* review = game.Find("AskReviewMenu")->GetComponent<game::AskReviewMenu>();
    std::vector<std::string> urls;
    // Records the link instead of opening it, and reports success to the menu.
    review->openUrl = [&urls](const std::string& url) {
        urls.push_back(url);
        return true;
    };
    a.playerPrefSO.userModel().unlocked_stage = 3;  // the round flow has unlocked the stage after it
    a.gameStateSO.currentStage = 2;
    a.playerStateSO.score = 2500;
    Open(a.levelCompleteMenuID);
    EXPECT_EQ(game.Label("LevelCompleteMenu/Panel/StageText"), "Stage 3");
    game.Advance(0.7);  // the gold counts up
    EXPECT_EQ(game.Label("LevelCompleteMenu/Panel/GoldCard/CoinText"), "+2,500");
    // The first click is held back by the pending prompt and starts nothing. After the prompt is
    // answered, the same button starts the next stage.
    game.Click("NextStageButton");
    EXPECT_EQ(startGames, 0) << "the prompt is due";
    EXPECT_TRUE(game.IsShown("LevelCompleteMenu"));
    game.Advance(1.0);
    ASSERT_TRUE(game.IsShown("AskReviewMenu"));
    EXPECT_EQ(OpenedMenus().back(), "AskReviewMenu");
    // A tap meant for the menu below as the prompt comes up lands on no answer of the prompt.
    for (const char* answer : {"RateUsButton", "NoThanksButton"})
        for (const char* below : {"NextStageButton", "LevelCompleteHomeButton"}) {
            const engine::Rect a = engine::UiRect::Of(*game.Find(answer)).rect();
            const engine::Rect b = engine::UiRect::Of(*game.Find(below)).rect();
            // Two rectangles are apart when one ends before the other begins on either axis;
            // sharing an edge counts as apart. For example, x from 0 to 100 and x from 100 to 200
            // passes whatever the heights.
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << answer << " overlaps " << below;
        }
    game.Click("RateUsButton");
    EXPECT_EQ(urls, (std::vector<std::string>{"market://details?id=com.chompchain.game"}));
    EXPECT_FALSE(a.playerPrefSO.CanAskToReview());
    EXPECT_FALSE(game.IsShown("AskReviewMenu"));
    game.Click("NextStageButton");
    EXPECT_EQ(startGames, 1);
    EXPECT_EQ(a.gameStateSO.currentStage, 3);
    EXPECT_FALSE(game.IsShown("LevelCompleteMenu"));
}

TEST_F(RoundMenus, AfterStageFourTheNextStageStartsAtOnce) {
    a.playerPrefSO.userModel().unlocked_stage = 4;
    a.gameStateSO.currentStage = 3;
    Open(a.levelCompleteMenuID);
    game.Click("NextStageButton");
    EXPECT_EQ(startGames, 1);
    EXPECT_EQ(a.gameStateSO.currentStage, 4);
    // Longer than the second the prompt takes after stage three, so a delayed prompt would be
    // caught here too.
    game.Advance(1.2);
    EXPECT_FALSE(game.IsShown("AskReviewMenu"));
}

TEST_F(RoundMenus, AMessageShowsItsCloseButtonOnlyWhenItMayBeDismissed) {
    Open(a.startMenuID);
    // The last argument says whether the player may dismiss the message: true gives it a close
    // button, false also shuts out the back key.
    a.openMenuWithDataEvent.Raise(a.messageMenuID.Value, std::string("Login successful!"), true);
    game.Frames(1);
    EXPECT_EQ(game.Label("MessageText"), "Login successful!");
    game.Click("MessageCloseButton");
    EXPECT_FALSE(game.IsShown("MessageMenu"));

    a.openMenuWithDataEvent.Raise(a.messageMenuID.Value, std::string("Please update the game."), false);
    game.Frames(1);
    EXPECT_TRUE(game.IsShown("MessageMenu"));
    EXPECT_FALSE(game.IsShown("MessageCloseButton"));
    game.PressBack();
    EXPECT_TRUE(game.IsShown("MessageMenu")) << "a message without a close button cannot be backed out of";
    game.Tap({540, 1700});
    EXPECT_TRUE(game.IsShown("MessageMenu"));
}

TEST_F(RoundMenus, TheBackKeyClosesOnlyTheTopMenu) {
    Open(a.startMenuID);
    game.Click("StartMenu/ModeButton");
    a.openMenuWithDataEvent.Raise(a.messageMenuID.Value, std::string("Hello"), true);
    game.Frames(1);
    game.PressBack();
    EXPECT_EQ(OpenedMenus(), (std::vector<std::string>{"StartMenu", "GameModeMenu"}));
    game.PressBack();
    EXPECT_EQ(OpenedMenus(), (std::vector<std::string>{"StartMenu"}));
}

TEST_F(RoundMenus, TheBlockerTakesTheTapsMeantForTheMenuBeneath) {
    Open(a.startMenuID);
    Open(a.blockerID);
    // The click lands on what lies on top at the button's place, here the blocker. The same click
    // after it closes starts a round, which proves that the blocker alone held the first one back.
    game.Click("StartMenu/PlayButton");
    EXPECT_EQ(startGames, 0);
    a.closeMenuEvent.Raise(a.blockerID.Value);
    game.Frames(1);
    game.Click("StartMenu/PlayButton");
    EXPECT_EQ(startGames, 1);
}

}  // namespace

TEST_F(RoundMenus, AfterALanguageChangeTheStartMenuNamesTheModeWithoutDashesUntilItsNextRefresh) {
    Open(a.startMenuID);
    a.localization.SetLocalization("ZH_TW");
    a.updateLocaleEvent.Raise();
    game.Frames(1);
    EXPECT_EQ(game.Label("StartMenu/StageCard/GameModeText"), a.localization.GetTextByKey("Normal Mode"));
    EXPECT_EQ(game.Label("StartMenu/StageCard/StageText"), a.localization.GetTextByKey("Stage") + " 1");
    EXPECT_EQ(game.Label("StartMenu/PlayButton"), a.localization.GetTextByKey("Play"));
    // Two text keys are in play: the language change uses "Normal Mode", and this refresh uses
    // "-Normal Mode-". The label is read with no frame in between, so the refresh must take effect
    // within the call.
    a.refreshPlayerInfoEvent.Raise();
    EXPECT_EQ(game.Label("StartMenu/StageCard/GameModeText"), a.localization.GetTextByKey("-Normal Mode-"));
}

// The store link names the package the settings file gives, not a built-in one.
TEST(ReviewLink, NamesThePackageOfTheSettingsFile) {
    // Declared before the harness so that it is destroyed after it, and the folder outlasts the
    // game reading from it. Working on a copy leaves the shared data untouched for other tests.
    testsupport::TempDataDir data;
    std::filesystem::copy(testsupport::DataDir(), data.path(), std::filesystem::copy_options::recursive);
    std::string settings;
    {
        std::ifstream in(data.path() / "settings.json");
        // Stream-buffer iterators keep the whitespace, so the text is written back unchanged apart
        // from the package. The enclosing block closes the file before it is overwritten.
        settings.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string shipped = "\"com.chompchain.game\"";
    // The quotes make the search match a whole JSON string. Without this check a missing name
    // would make the replace below throw.
    ASSERT_NE(settings.find(shipped), std::string::npos);
    settings.replace(settings.find(shipped), shipped.size(), "\"org.example.crunch\"");
    data.Write("settings.json", settings);

    testsupport::GameHarness::Options options;
    options.dataDir = data.path().string();
    testsupport::GameHarness game(options);
    app::SharedAssets& a = *game.runtime().assets();
    auto* review = game.Find("AskReviewMenu")->GetComponent<game::AskReviewMenu>();
    std::vector<std::string> urls;
    review->openUrl = [&urls](const std::string& url) {
        urls.push_back(url);
        return true;
    };
    // Opened directly, so no stage has to be completed for the prompt to appear.
    a.openMenuEvent.Raise(a.askReviewMenuID.Value);
    game.Frames(1);
    game.Click("RateUsButton");
    EXPECT_EQ(urls, (std::vector<std::string>{"market://details?id=org.example.crunch"}));
}

/*
 * Drives the game-over, level-complete and ask-for-review menus through a scene stepped at a fixed
 * frame time, and checks what they show, what they raise and in which order. The fixture builds
 * the three menus around shared game, player and profile state, then closes and initialises them
 * before a test body runs. A test sets that shared state first and calls OpenMenu afterwards,
 * because the menus are expected to reflect the state found at opening. Time passes only through
 * Run, so countdowns and waits are repeatable. Effects are read back from the journal of raised
 * channels, the recorded links and the menus' own fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/ads/VideoAdsButton.h"
#include "game/framework/FoodCollection.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameEventListener.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringGameEventListener.h"
#include "game/framework/StringVariable.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/gameplay/PlayerStateSO.h"
#include "game/menus/AskReviewMenu.h"
#include "game/menus/GameOverMenu.h"
#include "game/menus/LevelCompleteMenu.h"
#include "tests/profile/ProfileFixture.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// The three menus that end a round on one scene, with every channel they raise written into one journal so
// that the order of raises can be checked.
class EndOfRoundTest : public profiletest::ProfileFixture {
  protected:
    // gameState is built from foods and levels, so both must stay declared above it: members are
    // constructed in declaration order, whatever the initialiser list says. The base class is
    // complete by then, so the body can use prefs.
    EndOfRoundTest() : gameState(foods, levels) {
        prefs->ResetState();
        // The scene holds no HUD, so its ID is filled in by hand. The journal then shows a request
        // for it as "open InGameUi".
        hudID.Value = "InGameUi";
        reviewID.Value = "AskReviewMenu";
        Journal(gamePending, "pending");
        Journal(revive, "revive");
        Journal(startGame, "start");
        auto& opens = scene.CreateObject("OpenJournal").AddComponent<game::StringGameEventListener>(openMenu);
        opens.Response.Bind(
            [this](const game::NullableString& id) { journal.push_back("open " + id.ToString()); });
        auto& closes =
            scene.CreateObject("CloseJournal").AddComponent<game::StringGameEventListener>(onClose);
        closes.Response.Bind(
            [this](const game::NullableString& id) { journal.push_back("closed " + id.ToString()); });

        engine::GameObject& go = scene.CreateObject("GameOverMenu");
        engine::GameObject& offer = scene.CreateObject("Offer", &go);
        const auto object = [&](const char* name) -> engine::GameObject& {
            return scene.CreateObject(name, &go);
        };
        // The start channel wired here is the unfollowed one, and so is the pending channel of the
        // level-complete menu below. A "start" in the journal can therefore come only from the
        // level-complete menu, and a "pending" only from this one.
        gameOver = &MakeMenu<game::GameOverMenu>(
            go, gameOverID,
            game::GameOverMenu::Wiring{
                .gameStateSO = gameState,
                .playerStateSO = playerState,
                .inGameMenuID = hudID,
                .startGameEvent = unjournaled,
                .gamePendingEvent = gamePending,
                .revivePlayerEvent = revive,
                .foodCollection = foods,
                .videoAdsHolder = offer,
                .videoAdsCountdownImage = offer.AddComponent<engine::UiImage>(),
                .videoAdsButton = scene.CreateObject("Video", &offer)
                                      .AddComponent<game::VideoAdsButton>(
                                          game::VideoAdsButton::Wiring{.loadingText = object("Loading")}),
                .scoreText = object("Score").AddComponent<engine::UiText>(),
                .videoAdsCountdownText = object("Seconds").AddComponent<engine::UiText>(),
                .wrongFood = object("WrongFood"),
                .wrongFoodImage = object("WrongFoodPicture").AddComponent<engine::UiImage>(),
            });

        engine::GameObject& lc = scene.CreateObject("LevelCompleteMenu");
        levelComplete = &MakeMenu<game::LevelCompleteMenu>(
            lc, levelCompleteID,
            game::LevelCompleteMenu::Wiring{
                .startGameEvent = startGame,
                .gamePendingEvent = unjournaled,
                .gameStateSO = gameState,
                .playerStateSO = playerState,
                .playerPrefSO = *prefs,
                .askReviewMenuID = reviewID,
                .stageText = scene.CreateObject("Stage", &lc).AddComponent<engine::UiText>(),
                .scoreText = scene.CreateObject("Score", &lc).AddComponent<engine::UiText>(),
                .coinText = scene.CreateObject("Coin", &lc).AddComponent<engine::UiText>(),
            });

        review = &MakeMenu<game::AskReviewMenu>(scene.CreateObject("AskReviewMenu"), reviewID,
                                                game::AskReviewMenu::Wiring{
                                                    .playerPrefSO = *prefs,
                                                });
        // The lambda reads storeApp when it is called, so a test can change the answer after the
        // fixture is built.
        levelComplete->hasStoreApp = [this] { return storeApp; };
        review->packageIdentifier = "com.example.chomp";
        review->openUrl = [this](const std::string& url) {
            urls.push_back(url);
            return false;  // as on a desktop without a store app
        };

        scene.Start();
        // Each menu is switched off before its Init, so a test begins with all three closed and
        // opens the one it needs.
        for (game::Menu* m : std::vector<game::Menu*>{gameOver, levelComplete, review}) {
            m->gameObject().SetActive(false);
            m->Init();
        }
    }

    // The ID takes the object's name before the menu is added, which is why close entries read
    // like "closed GameOverMenu". The menus share onClose and openMenu, so one listener on each
    // channel hears all three.
    template <typename T>
    T& MakeMenu(engine::GameObject& object, game::StringVariable& id, const typename T::Wiring& wiring) {
        id.Value = object.name;
        return object.AddComponent<T>(
            game::MenuWiring{.id = id, .onCloseMenuEvent = onClose, .openMenuEvent = openMenu}, wiring);
    }

    // entry is captured as a bare pointer and read when the channel is raised, so it must outlive
    // the listener. The callers pass string literals, which do.
    void Journal(game::GameEvent& channel, const char* entry) {
        auto& l = scene.CreateObject(entry).AddComponent<game::GameEventListener>(channel);
        l.response.Bind([this, entry] { journal.push_back(entry); });
    }

    // Advances in whole frames. Summing 1/60 leaves a rounding error, and the 1e-4 taken off the
    // limit keeps that error from adding a frame: 2.5 seconds should be 150 ticks, not 151.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += FRAME)
            scene.Tick(FRAME);
    }

    engine::Scene scene;
    game::FoodCollection foods;
    game::LevelCollection levels;
    game::GameStateSO gameState;
    game::PlayerStateSO playerState;
    game::GameEvent gamePending, revive, startGame;
    // What these tests do not follow.
    game::GameEvent unjournaled;
    game::StringGameEvent openMenu, onClose;
    game::StringVariable hudID, reviewID, gameOverID, levelCompleteID;
    game::GameOverMenu* gameOver = nullptr;
    game::LevelCompleteMenu* levelComplete = nullptr;
    game::AskReviewMenu* review = nullptr;
    std::vector<std::string> journal;
    bool storeApp = true;
    std::vector<std::string> urls;
};

TEST_F(EndOfRoundTest, TheReviveOfferRunsDownLinearlyForFiveSecondsThenDisappears) {
    gameState.canRevive = true;
    playerState.score = 12345;
    gameOver->OpenMenu();
    EXPECT_EQ(gameOver->scoreText.text(), "12345") << "no grouping on the game-over score";
    EXPECT_TRUE(gameOver->videoAdsHolder.activeSelf());
    EXPECT_FLOAT_EQ(gameOver->videoAdsCountdownCounter, 5.0f);
    // Half of the five seconds must leave half the image filled. The tolerance of 0.01 equals 0.05
    // seconds of countdown, or three frames.
    Run(2.5f);
    EXPECT_NEAR(gameOver->videoAdsCountdownImage.fillAmount, 0.5f, 0.01f);
    // The total is now 4.95 seconds, and the next run takes it to 5.05. The two checks bracket the
    // end without depending on the exact frame.
    Run(2.45f);
    EXPECT_TRUE(gameOver->videoAdsHolder.activeSelf());
    EXPECT_GT(gameOver->videoAdsCountdownImage.fillAmount, 0.0f);
    Run(0.1f);
    EXPECT_FALSE(gameOver->videoAdsHolder.activeSelf());
    // The comparison is exact because the counter must stop on zero; plain subtraction would have
    // left it slightly negative by now.
    EXPECT_EQ(gameOver->videoAdsCountdownCounter, 0.0f);
    EXPECT_EQ(gameOver->videoAdsCountdownImage.fillAmount, 0.0f);
    EXPECT_TRUE(gameOver->gameObject().activeSelf()) << "the menu stays until the player closes it";
    EXPECT_TRUE(journal.empty());
}

TEST_F(EndOfRoundTest, WithoutAReviveLeftTheOfferNeverShowsAndClosingGoesBackToPending) {
    gameState.canRevive = false;
    gameOver->OpenMenu();
    EXPECT_FALSE(gameOver->videoAdsHolder.activeSelf());
    // Frames are run as well because the per-frame countdown must not bring the offer up after
    // opening left it hidden.
    Run(1.0f);
    EXPECT_FALSE(gameOver->videoAdsHolder.activeSelf());
    gameOver->CloseMenu();
    // The order matters: pending is raised before the menu reports itself closed.
    EXPECT_EQ(journal, (std::vector<std::string>{"pending", "closed GameOverMenu"}));
    EXPECT_FALSE(gameOver->gameObject().activeSelf());
}

TEST_F(EndOfRoundTest, AWatchedVideoClosesWithoutPendingThenOpensTheHudThenRevives) {
    gameState.canRevive = true;
    gameOver->OpenMenu();
    Run(6.0f);  // a video begun before the offer ran out still pays
    ASSERT_TRUE(gameOver->videoAdsButton.onShowAdsSuccess.Invoke()) << "Init hands the reward to the button";
    EXPECT_EQ(journal, (std::vector<std::string>{"closed GameOverMenu", "open InGameUi", "revive"}));
    EXPECT_FALSE(gameOver->gameObject().activeSelf());
}

TEST_F(EndOfRoundTest, TheLevelCompleteMenuShowsGroupedScoreAndGoldAndStartsTheNextStageInTheSameMode) {
    // Refusing the question in advance keeps the review wait out of this test, so canClose depends
    // on nothing but the menu's ordinary course.
    prefs->SetCanAskToReview(false);
    // Stages are stored from zero and shown from one, so 6 reads "Stage 7" and closing advances
    // the stored value to 7.
    gameState.currentStage = 6;
    gameState.currentGameMode = game::GameMode::Extreme;
    playerState.score = 1234;
    levelComplete->OpenMenu();
    EXPECT_EQ(levelComplete->stageText.text(), "Stage 7");
    EXPECT_EQ(levelComplete->scoreText.text(), "1,234");
    // The gold counts up from nothing to what was earned.
    EXPECT_EQ(levelComplete->coinText.text(), "+0");
    Run(0.2f);
    const std::string midway = levelComplete->coinText.text();
    EXPECT_NE(midway, "+0");
    EXPECT_NE(midway, "+1,234");
    // Together with the first run this makes 0.7 seconds, by which time the count must have landed
    // exactly on the full amount.
    Run(0.5f);
    EXPECT_EQ(levelComplete->coinText.text(), "+1,234");
    EXPECT_TRUE(levelComplete->canClose);
    levelComplete->CloseMenu();
    EXPECT_EQ(gameState.currentStage, 7);
    EXPECT_EQ(gameState.currentGameMode, game::GameMode::Extreme);
    EXPECT_EQ(journal, (std::vector<std::string>{"closed LevelCompleteMenu", "start"}));
}

// The expected rows amount to this: the prompt needs permission, a store app, an unlocked stage
// above zero that divides by three, and a current stage whose one-based number equals it. With 6
// unlocked and stage index 2, the number is 3, not 6, so that replay stays quiet. With 0 and -1
// the numbers match and zero divides by three, so only the "above zero" part rules the row out.
TEST_F(EndOfRoundTest, TheReviewPromptComesOnlyAfterTheFirstCompletionOfEveryThirdNormalStage) {
    const struct {
        int unlockedStage;
        int currentStage;
        bool canAsk;
        game::GameMode mode;
        bool prompt;
        bool storeApp = true;
    } cases[] = {
        {3, 2, true, game::GameMode::Normal, true},    // stage 3 completed for the first time
        {6, 5, true, game::GameMode::Normal, true},    // stage 6
        {4, 3, true, game::GameMode::Normal, false},   // stage 4
        {3, 2, false, game::GameMode::Normal, false},  // already answered
        {6, 2, true, game::GameMode::Normal, false},   // an earlier stage replayed
        {3, 2, true, game::GameMode::Extreme, true},   // the Normal progress decides, whatever the mode
        {0, -1, true, game::GameMode::Normal, false},  // nothing completed yet
        // A desktop or a browser: no store app could take the link, so nothing is asked.
        {3, 2, true, game::GameMode::Normal, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("unlocked " + std::to_string(c.unlockedStage) + ", stage " +
                     std::to_string(c.currentStage));
        prefs->userModel().unlocked_stage = c.unlockedStage;
        prefs->SetCanAskToReview(c.canAsk);
        storeApp = c.storeApp;
        gameState.currentStage = c.currentStage;
        gameState.currentGameMode = c.mode;
        journal.clear();
        levelComplete->OpenMenu();
        // A coming prompt blocks closing straight from opening, before the prompt itself is
        // requested.
        EXPECT_EQ(levelComplete->canClose, !c.prompt);
        // The wait lasts about a second, so 1.05 seconds reaches just past it.
        Run(1.05f);
        EXPECT_EQ(journal,
                  c.prompt ? std::vector<std::string>{"open AskReviewMenu"} : std::vector<std::string>{});
        EXPECT_TRUE(levelComplete->canClose);
        // Switching the object off directly skips CloseMenu, which would advance the stage and
        // journal a close and a start.
        levelComplete->gameObject().SetActive(false);
    }
}

TEST_F(EndOfRoundTest, ACloseDuringTheReviewWaitIsIgnored) {
    prefs->userModel().unlocked_stage = 3;
    gameState.currentStage = 2;
    levelComplete->OpenMenu();
    levelComplete->CloseMenu();
    // The second close comes at 0.9 seconds, still inside the wait. The later 0.15 brings the
    // total to 1.05 and lets the prompt through.
    Run(0.9f);
    levelComplete->CloseMenu();
    EXPECT_TRUE(levelComplete->gameObject().activeSelf());
    EXPECT_EQ(gameState.currentStage, 2);
    EXPECT_TRUE(journal.empty());
    Run(0.15f);
    EXPECT_EQ(journal, (std::vector<std::string>{"open AskReviewMenu"}));
    // Once the prompt has been requested the same call works, which shows that the earlier ones
    // were dropped and not queued: the stage moves by one only.
    levelComplete->CloseMenu();
    EXPECT_EQ(gameState.currentStage, 3);
    EXPECT_EQ(journal.back(), "start");
}

TEST_F(EndOfRoundTest, EitherAnswerToTheReviewPromptStopsItForGoodAndOnlyYesOpensTheStore) {
    review->OpenMenu();
    review->OnNoClick();
    EXPECT_FALSE(prefs->CanAskToReview());
    EXPECT_TRUE(urls.empty());
    EXPECT_FALSE(review->gameObject().activeSelf());

    // Permission is granted again so that the "yes" branch has a true value to clear; otherwise
    // the earlier "no" would satisfy the last check.
    prefs->SetCanAskToReview(true);
    review->OpenMenu();
    review->OnYesClick();
    EXPECT_EQ(urls, (std::vector<std::string>{"market://details?id=com.example.chomp"}));
    EXPECT_FALSE(review->gameObject().activeSelf()) << "a link that cannot open still closes the prompt";

    Restart();
    prefs->ResetState();
    EXPECT_FALSE(prefs->CanAskToReview()) << "the answer is stored";
}

}  // namespace

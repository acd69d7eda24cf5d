/*
 * Runs the in-game HUD in a windowless scene and checks its food strip, countdown, labels and
 * pooled pop-ups. The fixture builds the strip and both templates by hand, wires them to shared
 * game and player state, then starts the scene, switches the HUD off and calls Init. A test
 * changes the state and calls OpenMenu, which rebuilds the strip and refreshes the labels; later
 * calls such as UpdateSequence or OnNearMiss act on that opened HUD. Movement, countdown and
 * pop-up endings need frames, which Run supplies. Results are read from the HUD's fields, the
 * scene tree, the pool and two listeners that record spawn starts and sounds.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Scene.h"
#include "engine/animation/AnimationController.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/audio/AudioSO.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/framework/AudioSOGameEventListener.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/FoodCollection.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameEventListener.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringVariable.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/gameplay/PlayerStateSO.h"
#include "game/menus/FoodSequenceItem.h"
#include "game/menus/InGameUi.h"
#include "game/menus/ScorePopUpText.h"
#include "tests/profile/ProfileFixture.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr float CELL = 100.0f;
constexpr float GAP = 20.0f;
constexpr float START_X = 50.0f;
// Six cells and the five gaps between them: 6 × 100 + 5 × 20 = 700. The long-combo test uses it as
// the limit that a row must not exceed.
constexpr float WINDOW = 6 * CELL + 5 * GAP;

// A HUD with just what its logic touches: the strip with its grid, the labels, both pooled templates and the
// channels, over a scene without a window (no localization service, so keys stand for their texts).
class InGameUiTest : public profiletest::ProfileFixture {
  protected:
    // gameState takes foods and levels, so those members must stay declared before it.
    InGameUiTest() : gameState(foods, levels) {
        engine::GameObject& root = scene.CreateObject("InGameUi");
        id.Value = "InGameUi";
        // The strip's window, as wide as six full cells and their gaps.
        engine::GameObject& window = scene.CreateObject("SequenceMask", &root);
        engine::UiRect::Of(window).SetAnchored({0, 0}, {0, 0}, {}, {WINDOW, CELL});
        engine::GameObject& strip = scene.CreateObject("SequenceHolder", &window);
        engine::UiRect::Of(strip).SetAnchored({0, 0}, {0, 0}, {START_X, 0}, {600, CELL});
        auto& grid = strip.AddComponent<engine::UiGridLayout>();
        grid.cellSize = {CELL, CELL};
        grid.spacing = {GAP, 0};
        engine::GameObject& next = scene.CreateObject("NextCell", &window);
        engine::UiText& countdownNumber = Label(root, "CountdownNumber");

        // The builder lambda gives an item its own image and its own "Done" child, created in the
        // scene of the object it is handed. It captures the fixture for noPictures, so the fixture
        // has to outlive the template.
        engine::GameObject& item = scene.CreateTemplate(
            "Item",
            [this](engine::GameObject& r) {
                engine::UiRect::Of(r);
                auto& image = r.AddComponent<engine::UiImage>();
                r.AddComponent<game::FoodSequenceItem>(game::FoodSequenceItem::Wiring{
                    .foodCollection = noPictures,
                    .image = image,
                    .fulfilledGameObject = r.scene().CreateObject("Done", &r),
                });
            },
            &root);
        engine::GameObject& popUp = scene.CreateTemplate(
            "PopUp",
            [this](engine::GameObject& r) {
                engine::UiRect::Of(r);
                auto& text = r.AddComponent<engine::UiText>();
                auto& animator = r.AddComponent<engine::AnimationController>();
                animator.AddState("NearMiss", 1.0f);
                auto& p =
                    r.AddComponent<game::ScorePopUpText>(game::ScorePopUpText::Wiring{.dynamicPoolSO = pool,
                                                                                      .displayScore = text,
                                                                                      .animator = animator,
                                                                                      .mainCamera = &camera});
                // The event sits at the very end of the one-second state and calls the pop-up on
                // the same object. This is what hands a pop-up back to the pool, and why the tests
                // run 1.1 seconds before expecting none.
                animator.AddEvent("NearMiss", 1.0f, [&p] { p.OnAnimationEnd(); });
            },
            &root);
        hud = &root.AddComponent<game::InGameUi>(
            game::MenuWiring{.id = id, .onCloseMenuEvent = unfollowedMenus, .openMenuEvent = unfollowedMenus},
            game::InGameUi::Wiring{
                .playerStateSO = playerState,
                .gameStateSO = gameState,
                .dynamicPoolSO = pool,
                .levelCompleteEvent = unfollowed,
                .countDownTimerAudioSO = tick,
                .countDownEndTimerAudioSO = end,
                .startSpawnFoodEvent = startSpawn,
                .audioPlaySfxEvent = sfx,
                .pauseGameEvent = unfollowed,
                .pauseMenuID = unfollowedID,
                .foodSequenceItemTemplate = *item.GetComponent<game::FoodSequenceItem>(),
                .foodSequenceItemHolder = strip.transform(),
                .foodLeft = Label(root, "FoodLeft"),
                .scoreText = Label(root, "ScoreText"),
                .bestText = Label(root, "BestText"),
                .playerPrefSO = *prefs,
                .debugEndButton = scene.CreateObject("DebugEndButton", &root),
                .countdownNumberText = countdownNumber,
                .countdownText = countdownNumber.gameObject(),
                .sequenceHolder = strip,
                .nextCell = next,
                .gameModeText = Label(root, "GameModeText"),
                .stageText = Label(root, "StageText"),
                .scorePopUpTextTemplate = *popUp.GetComponent<game::ScorePopUpText>(),
            });
        // This is the upper limit for a cell, and it matches the grid's starting size. A short
        // combo therefore stays at 100, and only a long one changes the grid.
        hud->sequenceCellMaxSize = CELL;

        // The listeners count and record without touching the HUD. Sounds are kept as pointers, so
        // a test compares them with the addresses of tick and end.
        auto& spawnListener = scene.CreateObject("Spawner").AddComponent<game::GameEventListener>(startSpawn);
        spawnListener.response.Bind([this] { ++spawns; });
        auto& sfxListener = scene.CreateObject("Audio").AddComponent<game::AudioSOGameEventListener>(sfx);
        sfxListener.Response.Bind([this](game::AudioSO* const& s) { sounds.push_back(s); });

        scene.Start();
        // What the menu manager does at start-up.
        root.SetActive(false);
        hud->Init();
    }

    engine::UiText& Label(engine::GameObject& parent, const char* name) {
        return scene.CreateObject(name, &parent).AddComponent<engine::UiText>();
    }

    // Steps whole frames until the requested time is covered. The small margin absorbs the
    // rounding error of the summed steps, which could otherwise add one more frame.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += FRAME)
            scene.Tick(FRAME);
    }

    // Counts direct children by their own active flag, so hidden ones left under the parent do not
    // matter.
    int ShownChildren(const engine::GameObject& parent) const {
        int n = 0;
        for (int i = 0; i < parent.childCount(); ++i)
            n += parent.GetChild(i)->activeSelf() ? 1 : 0;
        return n;
    }

    // Looks only at direct children of the HUD root that carry the template's name. The template
    // has that name too, and is left out because Init hides it.
    int ShownPopUps() const {
        int n = 0;
        const engine::GameObject& root = hud->gameObject();
        for (int i = 0; i < root.childCount(); ++i)
            if (root.GetChild(i)->name == "PopUp" && root.GetChild(i)->activeSelf()) ++n;
        return n;
    }

    float StripX() const { return engine::UiRect::Of(hud->sequenceHolder).anchoredPosition.x; }

    engine::Scene scene;
    engine::Camera camera;
    game::FoodCollection foods;
    game::LevelCollection levels;
    game::GameStateSO gameState;
    game::PlayerStateSO playerState;
    game::DynamicPoolSO pool;
    game::GameEvent startSpawn;
    game::AudioSOGameEvent sfx;
    game::AudioSO tick;
    game::AudioSO end;
    game::StringVariable id;
    // The strip's items find no food to picture: these tests look at the strip, not at its pictures.
    game::FoodCollection noPictures;
    // Channels these tests do not follow.
    game::GameEvent unfollowed;
    game::StringGameEvent unfollowedMenus;
    game::StringVariable unfollowedID;
    game::InGameUi* hud = nullptr;
    int spawns = 0;
    std::vector<game::AudioSO*> sounds;
};

TEST_F(InGameUiTest, InitHidesTheTemplatesAndTheDebugButtonAndWarmsTenPopUps) {
    EXPECT_FALSE(hud->foodSequenceItemTemplate.gameObject().activeSelf());
    EXPECT_FALSE(hud->debugEndButton.activeSelf());
    // The pool is looked up by the template's object, which serves as the key to its copies.
    const game::DynamicPoolType* popUps = pool.FindPool(hud->scorePopUpTextTemplate.gameObject());
    ASSERT_NE(popUps, nullptr);
    EXPECT_EQ(popUps->CopyCount(), 10u);
    EXPECT_EQ(popUps->countLimitation(), 100);
    EXPECT_EQ(ShownPopUps(), 0);
}

TEST_F(InGameUiTest, TheStripHasOneIconPerFoodAndSlidesOneStepPerFoodEaten) {
    gameState.SetFoodSequence({1, 2, 3, 4, 5});
    playerState.currentSequence = 0;
    hud->OpenMenu();
    EXPECT_EQ(ShownChildren(hud->sequenceHolder), 5);
    EXPECT_EQ(hud->foodSequenceItems.size(), 5u);
    EXPECT_EQ(hud->foodLeft.text(), "Left 5");
    EXPECT_FLOAT_EQ(StripX(), START_X);

    playerState.currentSequence = 2;
    hud->UpdateSequence();
    // One step is a cell plus a gap, 120 here, so two eaten foods put the target at 50 - 240 =
    // -190.
    EXPECT_FLOAT_EQ(hud->sequenceHolderNewPosition.x, START_X - 2 * (CELL + GAP));
    EXPECT_FLOAT_EQ(StripX(), START_X) << "UpdateSequence aims the strip; the frames move it";
    EXPECT_EQ(hud->foodLeft.text(), "Left 3");

    // After 0.1 seconds the strip must lie strictly between start and target, which rules out both
    // a jump and a standstill.
    Run(0.1f);
    EXPECT_LT(StripX(), START_X);
    EXPECT_GT(StripX(), START_X - 2 * (CELL + GAP)) << "still sliding after a tenth of a second";
    Run(0.3f);  // a third of a second at the default speed brings it home
    EXPECT_FLOAT_EQ(StripX(), START_X - 2 * (CELL + GAP));
    EXPECT_EQ(hud->t, 0.0f) << "at rest the slide clock stays at zero";

    // Reopening (a revive) jumps straight to the target of the kept progress.
    hud->OpenMenu();
    EXPECT_FLOAT_EQ(StripX(), START_X - 2 * (CELL + GAP));
}

// The row of count cells and count - 1 gaps must fit the 700-wide window. Twelve foods have 11
// gaps, or 220, which leaves at most 480 / 12 = 40 per cell. Six foods fill the window exactly at
// full size, and seven are the first to need smaller cells.
TEST_F(InGameUiTest, ALongComboGetsSmallerCellsSoEveryFoodIsInView) {
    const auto& grid = *hud->sequenceHolder.GetComponent<engine::UiGridLayout>();
    for (const int count : {1, 6, 7, 12, 16}) {
        gameState.SetFoodSequence(std::vector<std::int64_t>(static_cast<std::size_t>(count), 1));
        hud->OpenMenu();
        const float cell = grid.cellSize.x;
        EXPECT_LE(count * cell + (count - 1) * GAP, WINDOW + 0.01f) << count << " foods";
        if (count <= 6) {
            EXPECT_FLOAT_EQ(cell, CELL) << "a short combo keeps full-size cells";
        } else {
            // The lower bound asks that one more cell of this size would overflow. For twelve
            // foods it means 13 cells and 12 gaps above 700, so a cell must exceed about 35.4.
            EXPECT_GT((count + 1) * cell + count * GAP, WINDOW) << "as large as they fit";
        }
        // The slide steps by the cell the strip now has.
        playerState.currentSequence = 1;
        hud->UpdateSequence();
        EXPECT_FLOAT_EQ(hud->sequenceHolderNewPosition.x, START_X - (cell + GAP));
        // Progress goes back to zero before the next opening, because OpenMenu places the strip
        // according to the progress it finds.
        playerState.currentSequence = 0;
    }
}

TEST_F(InGameUiTest, OpeningTwiceLeavesOneIconPerEntryAndNoPopUp) {
    gameState.SetFoodSequence({7, 8, 9});
    hud->OpenMenu();
    // This leaves a live pop-up behind, so the second opening has something to clear besides the
    // old icons.
    hud->OnNearMiss({0.0f, 0.0f}, 4);
    EXPECT_EQ(ShownPopUps(), 1);
    hud->OpenMenu();
    EXPECT_EQ(ShownChildren(hud->sequenceHolder), 3);
    EXPECT_EQ(hud->foodSequenceItems.size(), 3u);
    EXPECT_EQ(ShownPopUps(), 0);
}

TEST_F(InGameUiTest, TheStageIsAPlainNumberAndTheScoreIsGroupedAndHiddenUntilTheCountdownEnds) {
    // 999 is chosen because the shown number is one higher: 1000 is the first stage number that
    // grouping would turn into "1,000".
    gameState.currentStage = 999;
    gameState.currentGameMode = game::GameMode::Extreme;
    playerState.score = 1234567;
    hud->OpenMenu();
    EXPECT_EQ(hud->stageText.text(), "Stage 1000");
    EXPECT_EQ(hud->gameModeText.text(), "Extreme Mode");
    EXPECT_EQ(hud->scoreText.text(), "1,234,567");
    EXPECT_FALSE(hud->scoreText.gameObject().activeSelf());
    EXPECT_FALSE(hud->countdownText.activeSelf());
}

TEST_F(InGameUiTest, TheCountdownTicksThreeTimesThenStartsTheSpawningOnceAfterOneAndAHalfSeconds) {
    gameState.SetFoodSequence({1});
    hud->OpenMenu();
    hud->Countdown();
    EXPECT_TRUE(hud->countdownText.activeSelf());
    EXPECT_EQ(hud->countdownNumberText.text(), "Starts in... 3");
    Run(0.5f);
    EXPECT_EQ(hud->countdownNumberText.text(), "Starts in... 2");
    Run(0.5f);
    EXPECT_EQ(hud->countdownNumberText.text(), "Starts in... 1");
    Run(0.45f);
    EXPECT_EQ(spawns, 0);
    Run(0.1f);
    EXPECT_EQ(spawns, 1);
    EXPECT_EQ(sounds, (std::vector<game::AudioSO*>{&tick, &tick, &tick, &end}));
    EXPECT_FALSE(hud->countdownText.activeSelf());
    EXPECT_TRUE(hud->scoreText.gameObject().activeSelf());
    // Two more seconds would expose a countdown that repeats or raises the start again.
    Run(2.0f);
    EXPECT_EQ(spawns, 1);
}

TEST_F(InGameUiTest, ClosingTheHudStopsItsCountdown) {
    hud->OpenMenu();
    hud->Countdown();
    // At 0.6 seconds the countdown is under way with its start still to come, so the two seconds
    // that follow would reach it if hiding the HUD did not stop it.
    Run(0.6f);
    hud->gameObject().SetActive(false);
    Run(2.0f);
    EXPECT_EQ(spawns, 0);
}

TEST_F(InGameUiTest, ANearMissPopUpStandsOverTheFoodWhollyOnScreenAndGoesBackToThePoolWhenItEnds) {
    hud->OpenMenu();
    const struct {
        float worldX;
        // Half the view's width corresponds to half of the 1080 canvas, so the right edge is 540
        // and a quarter to the left is -270.
        float anchoredX;
    } cases[] = {{0.0f, 0.0f}, {camera.ViewWidth() * 0.5f, 540.0f}, {-camera.ViewWidth() * 0.25f, -270.0f}};
    for (const auto& c : cases) {
        hud->OnNearMiss({c.worldX, -3.0f}, 5);
        const engine::GameObject& root = hud->gameObject();
        const game::ScorePopUpText* shown = nullptr;
        // The search runs from the last child backwards and passes over active children without a
        // pop-up component, such as the labels.
        for (int i = root.childCount() - 1; i >= 0 && !shown; --i)
            if (root.GetChild(i)->activeSelf())
                shown = root.GetChild(i)->GetComponent<game::ScorePopUpText>();
        ASSERT_NE(shown, nullptr);
        const engine::Vector2 at = engine::UiRect::Of(shown->gameObject()).anchoredPosition;
        // Over the food, but never out of the 1080-wide canvas.
        const float halfRoom = (1080.0f - engine::UiRect::Of(shown->gameObject()).sizeDelta.x) * 0.5f;
        EXPECT_NEAR(at.x, std::clamp(c.anchoredX, -halfRoom, halfRoom), 0.01f) << "world x " << c.worldX;
        EXPECT_LT(halfRoom, 540.0f) << "the case at the edge must test the clamp";
        EXPECT_NEAR(at.y, 300.0f, 0.01f) << "300 below the centre, whatever the food's height";
        EXPECT_EQ(shown->displayScore.text(), "Near Miss\n+5");
        hud->OpenMenu();  // clears the pop-up for the next case
    }
    // The test sets the score itself, and the label must read 1,207 and not 1,209: OnNearMiss
    // shows the stored score and does not add its points again.
    playerState.score = 1207;
    hud->OnNearMiss({0.0f, 0.0f}, 2);
    EXPECT_EQ(hud->scoreText.text(), "1,207") << "the score label shows the near miss's points at once";
    EXPECT_EQ(ShownPopUps(), 1);
    Run(1.1f);
    EXPECT_EQ(ShownPopUps(), 0) << "the animation's end hands it back";
    EXPECT_EQ(pool.FindPool(hud->scorePopUpTextTemplate.gameObject())->CopyCount(), 10u)
        << "pop-ups are reused, not made anew";
}

TEST_F(InGameUiTest, ARightFoodsPointsRiseFromJustAboveTheMouth) {
    hud->OpenMenu();
    // Where the mouth stands: 0.77 above the bottom edge of a view 10 high.
    const engine::Vector2 mouth{camera.ViewWidth() * 0.25f, -4.23f};
    hud->OnEatScore(mouth, 3);
    const engine::GameObject& root = hud->gameObject();
    const game::ScorePopUpText* shown = nullptr;
    for (int i = root.childCount() - 1; i >= 0 && !shown; --i)
        if (root.GetChild(i)->activeSelf()) shown = root.GetChild(i)->GetComponent<game::ScorePopUpText>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->displayScore.text(), "+3");
    const engine::Vector2 at = engine::UiRect::Of(shown->gameObject()).anchoredPosition;
    // Half the view, 5 units, covers 960 canvas pixels, so the mouth lies about 812 below the
    // centre. Canvas y grows downwards, which is why the lift is subtracted to place the text
    // higher.
    const float mouthDown = (4.23f / 5.0f) * 960.0f;  // canvas pixels below the centre
    EXPECT_NEAR(at.x, 270.0f, 0.01f) << "over the mouth";
    EXPECT_NEAR(at.y, mouthDown - game::ScorePopUpText::EAT_POP_UP_LIFT, 0.5f) << "just above it";
    Run(1.1f);
    EXPECT_EQ(ShownPopUps(), 0);
}

TEST_F(InGameUiTest, TheHudShowsTheStagesBestScoreToBeatOnlyOnceThereIsOne) {
    gameState.currentStage = 4;
    hud->OpenMenu();
    EXPECT_FALSE(hud->bestText.gameObject().activeSelf()) << "a stage never completed has no best";
    // The stage argument is the same zero-based index as currentStage. The first argument
    // separates the modes, and the checks below expect 0 to hold Normal's best and 1 Extreme's.
    prefs->RecordStageBest(0, 4, 1234);
    prefs->RecordStageBest(1, 4, 99);  // the other mode's
    hud->OpenMenu();
    ASSERT_TRUE(hud->bestText.gameObject().activeSelf());
    EXPECT_EQ(hud->bestText.text(), "Best 1,234");
    gameState.currentGameMode = game::GameMode::Extreme;
    // The label is refreshed by opening, so the mode change needs another OpenMenu before it
    // shows.
    hud->OpenMenu();
    EXPECT_EQ(hud->bestText.text(), "Best 99");
}

}  // namespace

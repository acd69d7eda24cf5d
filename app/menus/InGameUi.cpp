/*
 * Builds the HUD shown during play: a top bar with mode, stage, food strip and score, then the
 * pause button, the countdown and a debug button. Foods in the strip and score pop-ups are not
 * placed here; the menu receives a template for each and a holder for the strip. Display parts
 * have their raycasts switched off so that touches reach the game. Once InGameUi is wired to the
 * parts, clicks call it directly, and game events drive the strip, the countdown and the pop-ups.
 */
#include "app/menus/Screens.h"

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/RenderSystem.h"
#include "engine/Scene.h"
#include "engine/animation/AnimationController.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/menus/FoodSequenceItem.h"
#include "game/menus/InGameUi.h"
#include "game/menus/ScorePopUpText.h"

namespace app::menus {

using engine::Color;
using engine::GameObject;
using engine::TextAlignH;
using engine::UiImage;
using engine::UiText;
using engine::Vector2;

namespace {

// One icon of the strip: a soft tile with the food's picture and a "done" mark.
void BuildFoodSequenceItem(GameObject& root, const game::FoodCollection& foods) {
    engine::Scene& s = root.scene();
    engine::UiRect::Of(root);
    // Sized in proportion to the cell, which shrinks for long combos.
    const auto proportional = [](GameObject& o, Vector2 min, Vector2 max) {
        engine::UiRect& r = engine::UiRect::Of(o);
        r.anchorMin = min;
        r.anchorMax = max;
        r.sizeDelta = {};
        r.anchoredPosition = {};
    };
    GameObject& picture = s.CreateObject("Picture", &root);
    proportional(picture, {0.11f, 0.11f}, {0.89f, 0.89f});
    auto& image = picture.AddComponent<UiImage>();
    image.preserveAspect = true;
    image.raycastTarget = false;
    GameObject& done = Emoji(s, root, "Done", "✅", {1, 1}, {-22, -22}, 44).gameObject();
    // Replaces the offset and size just given to Emoji. At a full cell of 130 the mark is still
    // about 44 units, but now it shrinks with the cell and stays in the corner.
    proportional(done, {0.66f, 0.66f}, {1.0f, 1.0f});
    root.AddComponent<game::FoodSequenceItem>(
        game::FoodSequenceItem::Wiring{.foodCollection = foods, .image = image, .fulfilledGameObject = done});
}

// Builds one floating score text. The camera is a pointer because it may be null when the scene
// has no render system.
void BuildScorePopUp(GameObject& root, game::DynamicPoolSO& pool, const engine::Camera* camera) {
    engine::Scene& s = root.scene();
    engine::UiRect::Of(root).SetAnchored(CENTRE, CENTRE, {}, {640, 200});
    UiText& text = Bold(Text(s, root, "", 60, palette::GOLD));
    text.outline = true;
    text.outlineColor = palette::INK;
    text.outlineWidth = 5.0f;
    text.wrap = false;
    auto& animator = root.AddComponent<engine::AnimationController>();
    // The state's length and the time of the event below are both 1.0, so OnAnimationEnd falls at
    // the end of the animation. Change one and the other must follow.
    animator.AddState("NearMiss", 1.0f);
    auto& popUp = root.AddComponent<game::ScorePopUpText>(game::ScorePopUpText::Wiring{
        .dynamicPoolSO = pool,
        .displayScore = text,
        .animator = animator,
        .mainCamera = camera,
    });
    // Added after the component because the lambda needs a reference to it. It ties each pop-up's
    // animation to the pop-up on the same object.
    animator.AddEvent("NearMiss", 1.0f, [&popUp] { popUp.OnAnimationEnd(); });
}

}  // namespace

void BuildInGameUi(MenuContext& c) {
    SharedAssets& a = c.assets;
    GameObject& root = MenuObject(c, a.inGameUiID);
    engine::Scene& s = c.scene;

    // Everything here lets touches through to the play field: only the top bar's card is drawn solid, and
    // nothing below it.
    GameObject& bar = Box(s, root, "TopBar", TOP, {0, 30}, {1020, 310}, {0.5f, 0});
    GameObject& barShadow = Fill(s, bar, "Shadow");
    // The values are left, top, right and bottom insets, and negative ones reach outside. The
    // shadow sticks out 4 at the sides and 16 below, and starts 10 under the bar's top edge.
    engine::UiRect::Of(barShadow).SetStretch(-4, 10, -4, -16);
    Card(barShadow, palette::SHADOW, 52).raycastTarget = false;
    // Opaque, so no food ghosts through the strip.
    Card(Fill(s, bar, "Face"), palette::CARD, 48).raycastTarget = false;

    GameObject& modePill = Box(s, bar, "ModePill", TOP_LEFT, {30, 22}, {420, 70}, {0, 0});
    Card(modePill, palette::FIELD, 35).raycastTarget = false;
    UiText& gameModeText = Bold(Text(s, modePill, "", 36, palette::INK), palette::INK);
    UiText& stageText = Bold(
        TextAt(s, bar, "StageText", "", {1, 0}, {-30, 57}, {480, 70}, 44, palette::INK, TextAlignH::Right),
        palette::INK);
    // Moves the pivot to the right edge, so the -30 becomes a margin. With a centred pivot the
    // 480-wide text would reach 210 units past the bar.
    engine::UiRect::Of(*bar.Find("StageText")).pivot = {1, 0.5f};

    // The strip: the next food to eat sits in the highlighted first cell, eaten ones slide out to the left.
    constexpr float CELL = 130.0f;
    constexpr float GAP = 14.0f;
    GameObject& mask = Box(s, bar, "SequenceMask", TOP_LEFT, {30, 106}, {960, CELL}, {0, 0});
    // One cell and gap take 144 units, so six whole cells fit in 960 and a seventh shows 96.
    // Clipping cuts the rest, and also whatever moves out on the left.
    engine::UiRect::Of(mask).clipsChildren = true;
    GameObject& next = Box(s, mask, "NextCell", TOP_LEFT, {0, 0}, {CELL, CELL}, {0, 0});
    auto& nextBack = Card(next, palette::ACCENT_SOFT, 32);
    nextBack.raycastTarget = false;
    auto& nextRing = Card(Fill(s, next, "Ring"), palette::ACCENT, 32);
    nextRing.raycastTarget = false;
    nextRing.color.a = 0.0f;  // the soft tile alone marks it; the ring stays for a later highlight
    // Starts at the same corner as NextCell, so the first food lies exactly on the highlighted
    // tile. It is made later, so the foods draw over that tile.
    GameObject& strip = Box(s, mask, "SequenceHolder", TOP_LEFT, {0, 0}, {960, CELL}, {0, 0});
    auto& grid = strip.AddComponent<engine::UiGridLayout>();
    grid.cellSize = {CELL, CELL};
    grid.spacing = {GAP, 0};
    grid.constraint = engine::UiGridLayout::Constraint::FixedColumnCount;
    // With as many columns as the item limit, the strip stays one row. Fewer would wrap items onto
    // a second row, below the mask.
    grid.constraintCount = game::InGameUi::POOL_LIMIT;

    UiText& foodLeft =
        TextAt(s, bar, "FoodLeft", "", TOP_LEFT, {30, 268}, {300, 70}, 40, palette::MUTED, TextAlignH::Left);
    // As with the stage text, the pivot turns the x value into an edge: the text runs from 30 to
    // 330, and the best score next to it starts at 340.
    engine::UiRect::Of(*bar.Find("FoodLeft")).pivot = {0, 0.5f};
    UiText& bestText =
        TextAt(s, bar, "BestText", "", TOP_LEFT, {340, 268}, {320, 70}, 40, palette::MUTED, TextAlignH::Left);
    engine::UiRect::Of(*bar.Find("BestText")).pivot = {0, 0.5f};
    // The star sits on the score's own label, so it hides and shows with the score.
    GameObject& scoreBox = Box(s, bar, "ScoreText", {1, 0}, {-30, 268}, {360, 70}, {1, 0.5f});
    UiText& scoreText = Bold(Text(s, scoreBox, "", 50, palette::INK, TextAlignH::Left), palette::INK);
    // Leaves 80 units free at the left of the box. The star's centre, 40 left of the label, falls
    // in the middle of that space.
    engine::UiRect::Of(scoreText.gameObject()).SetStretch(80, 0, 0, 0);
    Emoji(s, scoreText.gameObject(), "Star", "⭐", {0, 0.5f}, {-40, 0}, 56);

    // The pause button: a phone has no back key to pause with. A thumb's width, on the card of the bar above
    // it, in the corner where it covers the least of the falling food.
    constexpr float PAUSE_SIZE = 150.0f;
    // Half the size is added because the position is the button's centre. Its top is at 370, which
    // is 30 below the bar's end at 340, and its right edge is 30 from the screen's.
    engine::UiButton& pauseButton =
        Button(s, root, "PauseButton", "", {1, 0}, {-30 - PAUSE_SIZE * 0.5f, 370 + PAUSE_SIZE * 0.5f},
               {PAUSE_SIZE, PAUSE_SIZE}, palette::CARD);
    for (const float x : {-22.0f, 22.0f}) {
        // Inside the loop, bar is one stroke of the pause sign and hides the top bar's variable of
        // the same name. The strokes cover -34 to -10 and 10 to 34.
        GameObject& bar =
            Box(s, pauseButton.gameObject(), x < 0 ? "LeftBar" : "RightBar", CENTRE, {x, 0}, {24, 62});
        Card(bar, palette::INK, 10).raycastTarget = false;
    }

    // The countdown stands in the upper half, well above the character.
    GameObject& countdown = Box(s, root, "Countdown", TOP, {0, 700}, {820, 240});
    Card(countdown, Color(0.18f, 0.19f, 0.26f, 0.82f), 60).raycastTarget = false;
    UiText& countdownNumber = Lifted(Text(s, countdown, "", 80, Color::White()));
    // Starts hidden. The menu gets the box and the number separately, since hiding the text alone
    // would leave the dark card standing.
    countdown.SetActive(false);

    engine::UiButton& debugEnd =
        Button(s, root, "DebugEndButton", "", {0, 1}, {150, -150}, {240, 150}, palette::MUTED);
    Text(s, debugEnd.gameObject(), "End", 48, Color::White());

    const game::FoodCollection& foods = a.data.foodCollection;
    // The lambda refers to the shared food collection itself, not to a copy, so the collection
    // must outlive any item built from it.
    GameObject& itemTemplate = s.CreateTemplate(
        "FoodSequenceItem", [&foods](GameObject& r) { BuildFoodSequenceItem(r, foods); }, &root);

    const engine::RenderSystem* render = s.GetSystem<engine::RenderSystem>();
    // Without a render system the camera is null, and the pop-ups are built with that null
    // pointer.
    const engine::Camera* camera = render ? &render->camera() : nullptr;
    game::DynamicPoolSO& pool = a.dynamicPoolSO;
    GameObject& popUpTemplate = s.CreateTemplate(
        "ScorePopUp", [&pool, camera](GameObject& r) { BuildScorePopUp(r, pool, camera); }, &root);

    // The template dereferences rely on the two builders having added FoodSequenceItem and
    // ScorePopUpText. The strip goes in twice, as the transform that holds the items and as the
    // object itself.
    auto& menu = AddMenu<game::InGameUi>(
        c, root, a.inGameUiID, {false, false},
        game::InGameUi::Wiring{
            .playerStateSO = a.playerStateSO,
            .gameStateSO = a.gameStateSO,
            .dynamicPoolSO = a.dynamicPoolSO,
            .levelCompleteEvent = a.levelCompleteEvent,
            .countDownTimerAudioSO = a.sounds.countdownTick,
            .countDownEndTimerAudioSO = a.sounds.countdownEnd,
            .startSpawnFoodEvent = a.startSpawnFoodEvent,
            .audioPlaySfxEvent = a.playSfxEvent,
            .pauseGameEvent = a.pauseGameEvent,
            .pauseMenuID = a.pauseMenuID,
            .foodSequenceItemTemplate = *itemTemplate.GetComponent<game::FoodSequenceItem>(),
            .foodSequenceItemHolder = strip.transform(),
            .foodLeft = foodLeft,
            .scoreText = scoreText,
            .bestText = bestText,
            .playerPrefSO = a.playerPrefSO,
            .debugEndButton = debugEnd.gameObject(),
            .countdownNumberText = countdownNumber,
            .countdownText = countdown,
            .sequenceHolder = strip,
            .nextCell = next,
            .gameModeText = gameModeText,
            .stageText = stageText,
            .scorePopUpTextTemplate = *popUpTemplate.GetComponent<game::ScorePopUpText>(),
        });
    // The same constant sizes the highlighted cell, the mask and the grid, so the menu's upper
    // limit agrees with the layout. Cells may be made smaller for long combos.
    menu.sequenceCellMaxSize = CELL;
    debugEnd.onClick.AddListener([&menu] { menu.OnDebugEndButtonClick(); });
    pauseButton.onClick.AddListener([&menu] { menu.OnPauseButtonClick(); });

    Listen(root, a.updateSequenceEvent, [&menu] { menu.UpdateSequence(); });
    Listen(root, a.startCountdownEvent, [&menu] { menu.Countdown(); });
    // The menu also holds this event in its wiring. Listening here means a pause stops the
    // countdown whichever part of the game raised it.
    Listen(root, a.pauseGameEvent, [&menu] { menu.StopCountdown(); });
    // The event carries a position and a score, and both go on unchanged. Near misses and eaten
    // food have separate handlers, though the menu has one pop-up template.
    Listen(root, a.nearMissEvent, [&menu](const engine::Vector2& position, const std::int32_t& score) {
        menu.OnNearMiss(position, score);
    });
    Listen(root, a.eatScoreEvent, [&menu](const engine::Vector2& position, const std::int32_t& score) {
        menu.OnEatScore(position, score);
    });
}

}  // namespace app::menus

#include "app/menus/RoundMenus.h"

#include <string>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/CharacterPicture.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/RenderSystem.h"
#include "engine/Scene.h"
#include "engine/animation/AnimationController.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiFade.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSpinner.h"
#include "engine/ui/UiText.h"
#include "game/ads/VideoAdsButton.h"
#include "game/backend/BackendSettings.h"
#include "game/menus/AskReviewMenu.h"
#include "game/menus/Blocker.h"
#include "game/menus/CoinFlight.h"
#include "game/menus/ConfettiBurst.h"
#include "game/menus/FoodSequenceItem.h"
#include "game/menus/GameModeMenu.h"
#include "game/menus/GameOverMenu.h"
#include "game/menus/InGameUi.h"
#include "game/menus/LevelCompleteMenu.h"
#include "game/menus/MessageMenu.h"
#include "game/menus/PauseMenu.h"
#include "game/menus/ScorePopUpText.h"
#include "game/menus/StartMenu.h"
#include "game/menus/TutorialMenu.h"

namespace app::menus {
namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAlignH;
using engine::UiImage;
using engine::UiText;
using engine::Vector2;

// The locked Extreme card, in the dark purple of the locked Extreme switch in level select.
const Color LOCKED_CARD = Color::FromBytes(70, 52, 92);

// The card of a dialog, centred on its menu, growing into place as the menu fades in.
GameObject& Dialog(engine::Scene& s, GameObject& menu, Vector2 position, Vector2 size) {
    GameObject& panel = Panel(s, menu, "Panel", CENTRE, position, size);
    if (auto* fade = menu.GetComponent<engine::UiFade>()) fade->grow = &panel;
    return panel;
}

// Dims the play field and takes every tap, so the modal card above it is all the player can touch.
void ModalBackdrop(MenuContext& c, GameObject& menu) {
    Scrim(c.scene, menu);
}

// ---------------------------------------------------------------------------------------------------------
// Start menu

void BuildStartMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::StartMenu>(c, a.startMenuID, {false, false});
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;

    Card(Fill(s, root, "Background"), Color(1.0f, 0.98f, 0.94f, 0.93f), 0.0f);
    // Foods drifting in the background give the hub some life without competing with the buttons.
    const struct {
        const char* emoji;
        Vector2 at;
        float size;
    } decor[] = {{"🍎", {120, 470}, 150},  {"🍌", {960, 420}, 130},  {"🍇", {90, 1050}, 120},
                 {"🍓", {990, 1000}, 140}, {"🍩", {140, 1660}, 130}, {"🍉", {950, 1640}, 150}};
    for (const auto& d : decor)
        Emoji(s, root, "Decor", d.emoji, TOP_LEFT, d.at, d.size).color = Color(1, 1, 1, 0.35f);

    // Gold, top left; settings and account, top right.
    GameObject& goldPill = Box(s, root, "GoldPill", TOP_LEFT, {40, 50}, {460, 120}, {0, 0});
    Card(goldPill, palette::CARD, 60.0f).raycastTarget = false;
    Emoji(s, goldPill, "Coin", "🪙", {0, 0.5f}, {66, 0}, 84);
    menu.goldText = &Bold(TextAt(s, goldPill, "GoldText", "0", {0, 0.5f}, {130, 0}, {310, 100}, 56,
                                 palette::INK, TextAlignH::Left),
                          palette::INK);
    engine::UiRect::Of(*goldPill.Find("GoldText")).pivot = {0, 0.5f};
    menu.goldText->wrap = false;
    IconButton(s, root, "SettingsButton", "⚙️", {1, 0}, {-105, 110}, 130)
        .onClick.AddListener([&menu, &a] { menu.OpenAnotherMenu(&a.settingsMenuID); });
    IconButton(s, root, "AccountButton", "👤", {1, 0}, {-255, 110}, 130).onClick.AddListener([&menu, &a] {
        menu.OpenAnotherMenu(&a.accountMenuID);
    });

    // Title and mascot.
    UiText& title =
        Bold(TextAt(s, root, "Title", "Chomp Chain", TOP, {0, 330}, {1000, 150}, 116), palette::ACCENT);
    title.outline = true;
    title.outlineColor = Color::White();
    title.outlineWidth = 6.0f;
    title.shadow = true;
    title.shadowColor = palette::SHADOW;
    title.shadowOffset = {0, 10};
    CharacterPicture(s, root, "Mascot", TOP, {0, 565}, 260, a);

    // Where the player stands.
    GameObject& stageCard = Panel(s, root, "StageCard", TOP, {0, 850}, {760, 240});
    menu.gameModeText =
        &TextAt(s, stageCard, "GameModeText", "", TOP, {0, 64}, {700, 70}, 44, palette::MUTED);
    menu.stageText =
        &Bold(TextAt(s, stageCard, "StageText", "", TOP, {0, 154}, {700, 110}, 84), palette::INK);

    // Play: the biggest thing on the screen, in the mode's colour.
    engine::UiButton& play =
        Button(s, root, "PlayButton", "Play", TOP, {0, 1120}, {760, 200}, palette::ACCENT);
    Lifted(*play.gameObject().GetComponentInChildren<UiText>()).SetFontSize(80);
    menu.playButton = play.gameObject().GetComponent<UiImage>();
    menu.normalModePlayButton = palette::ACCENT;
    menu.extremeModePlayButton = palette::EXTREME;
    play.onClick.AddListener([&menu] { menu.OnStartButtonClick(); });

    Button(s, root, "LevelSelectButton", "Level Select", TOP, {-250, 1350}, {470, 150}, palette::SKY)
        .onClick.AddListener([&menu, &a] { menu.OpenAnotherMenu(&a.levelMenuID); });
    Button(s, root, "ModeButton", "Mode", TOP, {250, 1350}, {470, 150}, palette::FRESH)
        .onClick.AddListener([&menu, &a] { menu.OpenAnotherMenu(&a.gameModeMenuID); });
    engine::UiButton& gacha =
        Button(s, root, "GachaButton", "Gacha", TOP, {0, 1530}, {970, 150}, palette::GOLD);
    Emoji(s, gacha.gameObject(), "Icon", "🎁", {0, 0.5f}, {90, 0}, 96);
    gacha.onClick.AddListener([&menu, &a] { menu.OpenAnotherMenu(&a.gachaMenuID); });

    // Shown once, the first time Extreme mode is open.
    GameObject& notice =
        Panel(s, root, "ExtremeModeAvailable", TOP, {0, 1760}, {990, 230}, palette::EXTREME_SOFT, 44);
    Emoji(s, notice, "Icon", "🔥", {0, 0.5f}, {90, 0}, 110);
    LocalizedTextAt(s, notice, "Description", "Extreme Mode Available Description", {0, 0.5f}, {170, 0},
                    {790, 210}, 36, palette::EXTREME, TextAlignH::Left);
    engine::UiRect::Of(*notice.Find("Description")).pivot = {0, 0.5f};
    menu.extremeModeAvailableDescription = &notice;
    notice.SetActive(false);

    menu.startGameEvent = &a.startGameEvent;
    menu.playerPrefSO = &a.playerPrefSO;
    menu.gameStateSO = &a.gameStateSO;
    menu.quitMenuID = &a.quitMenuID;
    Listen(root, a.refreshPlayerInfoEvent, [&menu] { menu.UpdatePlayerInfo(); });
    Listen(root, a.gameModeChangeEvent, [&menu] { menu.UpdatePlayerInfo(); });
}

// ---------------------------------------------------------------------------------------------------------
// Mode choice

void BuildGameModeMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::GameModeMenu>(c, a.gameModeMenuID);
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    ModalBackdrop(c, root);

    GameObject& panel = Dialog(s, root, {0, 0}, {940, 1120});
    Bold(LocalizedTextAt(s, panel, "Title", "Choose Mode", TOP, {0, 110}, {860, 110}, 68), palette::INK);

    engine::UiButton& normal =
        Button(s, panel, "NormalModeButton", "Normal Mode", TOP, {0, 300}, {780, 170}, palette::FRESH);
    menu.normalModeSelected =
        &Emoji(s, normal.gameObject(), "Selected", "✅", {0, 0.5f}, {80, 0}, 76).gameObject();
    LocalizedTextAt(s, panel, "NormalModeDescription", "Normal Mode Description", TOP, {0, 430}, {780, 80},
                    38, palette::MUTED);
    normal.onClick.AddListener([&menu] {
        menu.NormalMode();
        menu.CloseMenu();
    });

    engine::UiButton& extreme =
        Button(s, panel, "ExtremeModeButton", "Extreme Mode", TOP, {0, 600}, {780, 170}, palette::EXTREME);
    menu.extremeModeSelected =
        &Emoji(s, extreme.gameObject(), "Selected", "✅", {0, 0.5f}, {80, 0}, 76).gameObject();
    LocalizedTextAt(s, panel, "ExtremeModeDescription", "Extreme Mode Description", TOP, {0, 730}, {780, 80},
                    38, palette::MUTED);
    extreme.onClick.AddListener([&menu] {
        menu.ExtremeMode();
        menu.CloseMenu();
    });
    menu.extremeModeButton = &extreme;

    // The locked card lies over the Extreme button and its line, opaque, and takes their taps: a tap says
    // what opens it.
    GameObject& lock = Box(s, panel, "ExtremeModeLock", TOP, {0, 655}, {820, 300});
    Card(lock, LOCKED_CARD, 44);
    Emoji(s, lock, "Padlock", "🔒", {0, 0.5f}, {100, 0}, 110);
    Bold(LocalizedTextAt(s, lock, "LockTitle", "Extreme Mode", {0, 0}, {190, 40}, {590, 90}, 52,
                         Color::White(), TextAlignH::Left),
         Color::White());
    engine::UiRect::Of(*lock.Find("LockTitle")).pivot = {0, 0};
    menu.extremeModeLockText = &TextAt(s, lock, "LockText", "", {0, 0}, {190, 135}, {590, 130}, 38,
                                       Color(1, 1, 1, 0.88f), TextAlignH::Left);
    engine::UiRect::Of(*lock.Find("LockText")).pivot = {0, 0};
    lock.AddComponent<engine::UiButton>().onClick.AddListener([&menu] { menu.OnExtremeModeLockClick(); });
    menu.extremeModeLock = &lock;

    Button(s, panel, "GameModeCloseButton", "Close", TOP, {0, 980}, {560, 150}, palette::SKY)
        .onClick.AddListener([&menu] { menu.CloseMenu(); });

    menu.gameStateSO = &a.gameStateSO;
    menu.gameModeChangeEvent = &a.gameModeChangeEvent;
    menu.playerPrefSO = &a.playerPrefSO;
    menu.openMenuWithDataEvent = &a.openMenuWithDataEvent;
    menu.messageMenuID = &a.messageMenuID;
}

// ---------------------------------------------------------------------------------------------------------
// HUD

// One icon of the strip: a soft tile with the food's picture and a "done" mark.
void BuildFoodSequenceItem(GameObject& root, const game::FoodCollection& foods) {
    engine::Scene& s = root.scene();
    engine::UiRect::Of(root);
    auto& item = root.AddComponent<game::FoodSequenceItem>();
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
    item.image = &picture.AddComponent<UiImage>();
    item.image->preserveAspect = true;
    item.image->raycastTarget = false;
    GameObject& done = Emoji(s, root, "Done", "✅", {1, 1}, {-22, -22}, 44).gameObject();
    proportional(done, {0.66f, 0.66f}, {1.0f, 1.0f});
    item.fulfilledGameObject = &done;
    item.foodCollection = &foods;
}

void BuildScorePopUp(GameObject& root, game::DynamicPoolSO& pool, const engine::Camera* camera) {
    engine::Scene& s = root.scene();
    engine::UiRect::Of(root).SetAnchored(CENTRE, CENTRE, {}, {640, 200});
    auto& popUp = root.AddComponent<game::ScorePopUpText>();
    UiText& text = Bold(Text(s, root, "", 60, palette::GOLD));
    text.outline = true;
    text.outlineColor = palette::INK;
    text.outlineWidth = 5.0f;
    text.wrap = false;
    popUp.displayScore = &text;
    popUp.dynamicPoolSO = &pool;
    popUp.mainCamera = camera;
    auto& animator = root.AddComponent<engine::AnimationController>();
    animator.AddState("NearMiss", 1.0f);
    animator.AddEvent("NearMiss", 1.0f, [&popUp] { popUp.OnAnimationEnd(); });
    popUp.animator = &animator;
}

void BuildInGameUi(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::InGameUi>(c, a.inGameUiID, {false, false});
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;

    // Everything here lets touches through to the play field: only the top bar's card is drawn solid, and
    // nothing below it.
    GameObject& bar = Box(s, root, "TopBar", TOP, {0, 30}, {1020, 310}, {0.5f, 0});
    GameObject& barShadow = Fill(s, bar, "Shadow");
    engine::UiRect::Of(barShadow).SetStretch(-4, 10, -4, -16);
    Card(barShadow, palette::SHADOW, 52).raycastTarget = false;
    // Opaque, so no food ghosts through the strip.
    Card(Fill(s, bar, "Face"), palette::CARD, 48).raycastTarget = false;

    GameObject& modePill = Box(s, bar, "ModePill", TOP_LEFT, {30, 22}, {420, 70}, {0, 0});
    Card(modePill, palette::FIELD, 35).raycastTarget = false;
    menu.gameModeText = &Bold(Text(s, modePill, "", 36, palette::INK), palette::INK);
    menu.stageText = &Bold(
        TextAt(s, bar, "StageText", "", {1, 0}, {-30, 57}, {480, 70}, 44, palette::INK, TextAlignH::Right),
        palette::INK);
    engine::UiRect::Of(*bar.Find("StageText")).pivot = {1, 0.5f};

    // The strip: the next food to eat sits in the highlighted first cell, eaten ones slide out to the left.
    constexpr float CELL = 130.0f;
    constexpr float GAP = 14.0f;
    GameObject& mask = Box(s, bar, "SequenceMask", TOP_LEFT, {30, 106}, {960, CELL}, {0, 0});
    engine::UiRect::Of(mask).clipsChildren = true;
    GameObject& next = Box(s, mask, "NextCell", TOP_LEFT, {0, 0}, {CELL, CELL}, {0, 0});
    auto& nextBack = Card(next, palette::ACCENT_SOFT, 32);
    nextBack.raycastTarget = false;
    auto& nextRing = Card(Fill(s, next, "Ring"), palette::ACCENT, 32);
    nextRing.raycastTarget = false;
    nextRing.color.a = 0.0f;  // the soft tile alone marks it; the ring stays for a later highlight
    GameObject& strip = Box(s, mask, "SequenceHolder", TOP_LEFT, {0, 0}, {960, CELL}, {0, 0});
    auto& grid = strip.AddComponent<engine::UiGridLayout>();
    grid.cellSize = {CELL, CELL};
    grid.spacing = {GAP, 0};
    grid.constraint = engine::UiGridLayout::Constraint::FixedColumnCount;
    grid.constraintCount = game::InGameUi::POOL_LIMIT;
    menu.sequenceHolder = &strip;
    menu.sequenceCellMaxSize = CELL;
    menu.nextCell = &next;
    menu.foodSequenceItemHolder = &strip.transform();

    menu.foodLeft =
        &TextAt(s, bar, "FoodLeft", "", TOP_LEFT, {30, 268}, {480, 70}, 40, palette::MUTED, TextAlignH::Left);
    engine::UiRect::Of(*bar.Find("FoodLeft")).pivot = {0, 0.5f};
    // The star sits on the score's own label, so it hides and shows with the score.
    GameObject& scoreBox = Box(s, bar, "ScoreText", {1, 0}, {-30, 268}, {360, 70}, {1, 0.5f});
    menu.scoreText = &Bold(Text(s, scoreBox, "", 50, palette::INK, TextAlignH::Left), palette::INK);
    engine::UiRect::Of(menu.scoreText->gameObject()).SetStretch(80, 0, 0, 0);
    Emoji(s, menu.scoreText->gameObject(), "Star", "⭐", {0, 0.5f}, {-40, 0}, 56);

    // The countdown stands in the upper half, well above the character.
    GameObject& countdown = Box(s, root, "Countdown", TOP, {0, 700}, {820, 240});
    Card(countdown, Color(0.18f, 0.19f, 0.26f, 0.82f), 60).raycastTarget = false;
    menu.countdownNumberText = &Lifted(Text(s, countdown, "", 80, Color::White()));
    menu.countdownText = &countdown;
    countdown.SetActive(false);

    engine::UiButton& debugEnd =
        Button(s, root, "DebugEndButton", "", {0, 1}, {150, -150}, {240, 150}, palette::MUTED);
    Text(s, debugEnd.gameObject(), "End", 48, Color::White());
    debugEnd.onClick.AddListener([&menu] { menu.OnDebugEndButtonClick(); });
    menu.debugEndButton = &debugEnd.gameObject();

    const game::FoodCollection& foods = a.data.foodCollection;
    GameObject& itemTemplate = s.CreateTemplate(
        "FoodSequenceItem", [&foods](GameObject& r) { BuildFoodSequenceItem(r, foods); }, &root);
    menu.foodSequenceItemTemplate = itemTemplate.GetComponent<game::FoodSequenceItem>();

    const engine::RenderSystem* render = s.GetSystem<engine::RenderSystem>();
    const engine::Camera* camera = render ? &render->camera() : nullptr;
    game::DynamicPoolSO& pool = a.dynamicPoolSO;
    GameObject& popUpTemplate = s.CreateTemplate(
        "ScorePopUp", [&pool, camera](GameObject& r) { BuildScorePopUp(r, pool, camera); }, &root);
    menu.scorePopUpTextTemplate = popUpTemplate.GetComponent<game::ScorePopUpText>();

    menu.playerStateSO = &a.playerStateSO;
    menu.gameStateSO = &a.gameStateSO;
    menu.dynamicPoolSO = &a.dynamicPoolSO;
    menu.levelCompleteEvent = &a.levelCompleteEvent;
    menu.countDownTimerAudioSO = &a.sounds.countdownTick;
    menu.countDownEndTimerAudioSO = &a.sounds.countdownEnd;
    menu.startSpawnFoodEvent = &a.startSpawnFoodEvent;
    menu.audioPlaySfxEvent = &a.playSfxEvent;
    menu.pauseGameEvent = &a.pauseGameEvent;
    menu.pauseMenuID = &a.pauseMenuID;
    Listen(root, a.updateSequenceEvent, [&menu] { menu.UpdateSequence(); });
    Listen(root, a.startCountdownEvent, [&menu] { menu.Countdown(); });
    Listen(root, a.pauseGameEvent, [&menu] { menu.StopCountdown(); });
    // Coming back to the window mid-round shows the pause menu, not falling food.
    Listen(root, a.applicationResumedEvent, [&menu] { menu.Pause(); });
    Listen(root, a.nearMissEvent, [&menu](const engine::Vector2& position, const std::int32_t& score) {
        menu.OnNearMiss(position, score);
    });
}

// ---------------------------------------------------------------------------------------------------------
// Tutorial

// A row of the how-to: a small picture on the left, its sentence on the right.
GameObject& TutorialRow(engine::Scene& s, GameObject& panel, const char* name, float y,
                        const std::string& key) {
    GameObject& row = Box(s, panel, name, TOP, {0, y}, {840, 210});
    LocalizedTextAt(s, row, "Text", key, {0, 0.5f}, {250, 0}, {590, 200}, 42, palette::INK, TextAlignH::Left);
    engine::UiRect::Of(*row.Find("Text")).pivot = {0, 0.5f};
    return row;
}

GameObject& Picture(engine::Scene& s, GameObject& row) {
    GameObject& picture = Box(s, row, "Picture", {0, 0.5f}, {110, 0}, {210, 190});
    Card(picture, palette::FIELD, 40).raycastTarget = false;
    return picture;
}

void BuildTutorialMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::TutorialMenu>(c, a.tutorialMenuID, {true, false});
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;

    // A tap anywhere starts the round.
    GameObject& tapArea = Fill(s, root, "TutorialTapArea");
    Card(tapArea, palette::SCRIM, 0);
    tapArea.AddComponent<engine::UiButton>().onClick.AddListener([&menu] { menu.CloseMenu(); });

    GameObject& panel = Dialog(s, root, {0, -20}, {960, 1320});
    panel.Find("Face")->GetComponent<UiImage>()->raycastTarget = false;  // a tap on the card starts too
    Bold(LocalizedTextAt(s, panel, "Title", "How to Play", TOP, {0, 100}, {880, 110}, 70), palette::INK);

    // Drag: the character between two arrows.
    GameObject& drag = Picture(s, TutorialRow(s, panel, "DragRow", 300, "Drag to move"));
    CharacterPicture(s, drag, "Character", CENTRE, {0, 0}, 120, a);
    Emoji(s, drag, "Left", "⬅️", {0, 0.5f}, {30, 0}, 48);
    Emoji(s, drag, "Right", "➡️", {1, 0.5f}, {-30, 0}, 48);

    // Order: a little strip like the HUD's, its first food marked.
    GameObject& order =
        Picture(s, TutorialRow(s, panel, "OrderRow", 540, "Eat the foods in the order shown"));
    const char* foods[] = {"🍎", "🍌", "🍇"};
    for (int i = 0; i < 3; ++i) {
        GameObject& tile =
            Box(s, order, "Food", CENTRE, {-62.0f + 62.0f * static_cast<float>(i), 0}, {58, 58});
        if (i == 0) Card(tile, palette::ACCENT_SOFT, 14).raycastTarget = false;
        Emoji(s, tile, "Picture", foods[i], CENTRE, {}, 50);
    }
    TextAt(s, order, "Arrow", "1 → 2 → 3", CENTRE, {0, 58}, {200, 40}, 26, palette::MUTED);

    Emoji(s, Picture(s, TutorialRow(s, panel, "SickRow", 780, "Wrong food makes you sick")), "Sick", "🤢",
          CENTRE, {}, 120);

    GameObject& nearMiss = Picture(s, TutorialRow(s, panel, "NearMissRow", 1020, "Near Miss Description"));
    Emoji(s, nearMiss, "Food", "🍩", CENTRE, {-30, -20}, 84);
    Emoji(s, nearMiss, "Sparkle", "✨", CENTRE, {45, 30}, 70);

    Bold(LocalizedTextAt(s, panel, "TapToStart", "Tap to start", TOP, {0, 1225}, {860, 90}, 54),
         palette::ACCENT);

    menu.startCountdownEvent = &a.startCountdownEvent;
}

// ---------------------------------------------------------------------------------------------------------
// Game over

void BuildGameOverMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::GameOverMenu>(c, a.gameOverMenuID);
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    ModalBackdrop(c, root);

    GameObject& panel = Dialog(s, root, {0, 30}, {940, 1320});
    Emoji(s, panel, "Sick", "🤢", TOP, {0, 0}, 220);
    // What made it sick, held up beside the face.
    GameObject& wrong = Box(s, panel, "WrongFood", TOP, {190, 30}, {150, 150});
    Card(wrong, palette::ACCENT_SOFT, 75).raycastTarget = false;
    UiImage& wrongPicture = Emoji(s, wrong, "Picture", "🍎", CENTRE, {}, 110);
    Emoji(s, wrong, "Cross", "❌", {1, 1}, {-18, -18}, 56);
    menu.wrongFood = &wrong;
    menu.wrongFoodImage = &wrongPicture;
    menu.foodCollection = &a.data.foodCollection;
    Bold(LocalizedTextAt(s, panel, "Title", "Game Over", TOP, {0, 180}, {860, 110}, 80), palette::ACCENT);
    LocalizedTextAt(s, panel, "ScoreCaption", "Score", TOP, {0, 280}, {600, 60}, 40, palette::MUTED);
    menu.scoreText = &Bold(TextAt(s, panel, "ScoreText", "0", TOP, {0, 370}, {700, 120}, 110), palette::INK);

    // The revive offer: a ring that runs out in five seconds around the seconds left.
    GameObject& offer = Box(s, panel, "ReviveOffer", TOP, {0, 720}, {860, 520});
    Card(offer, palette::GOLD_SOFT, 48).raycastTarget = false;
    GameObject& ringBack = Box(s, offer, "RingBack", TOP, {0, 130}, {200, 200});
    auto& back = ringBack.AddComponent<UiImage>(palette::ACCENT_SOFT, engine::UiShape::Circle);
    back.ringThickness = 22.0f;
    back.raycastTarget = false;
    GameObject& ring = Fill(s, ringBack, "Ring");
    auto& ringImage = ring.AddComponent<UiImage>(palette::ACCENT, engine::UiShape::Circle);
    ringImage.ringThickness = 22.0f;
    ringImage.fillMethod = engine::UiFillMethod::Radial360;
    ringImage.raycastTarget = false;
    menu.videoAdsCountdownImage = &ringImage;
    menu.videoAdsCountdownText = &Bold(Text(s, ringBack, "5", 84, palette::INK), palette::INK);
    LocalizedTextAt(s, offer, "Caption", "Watch a video to revive", TOP, {0, 280}, {800, 70}, 42,
                    palette::INK);
    engine::UiButton& revive =
        Button(s, offer, "ReviveButton", "Revive", TOP, {0, 410}, {620, 160}, palette::FRESH);
    Emoji(s, revive.gameObject(), "Icon", "🎬", {0, 0.5f}, {90, 0}, 84);
    auto& video = revive.gameObject().AddComponent<game::VideoAdsButton>();
    revive.onClick.AddListener([&video] { video.ShowAds(); });
    LocalizedTextAt(s, offer, "LoadingText", "Loading video...", TOP, {0, 410}, {620, 160}, 44,
                    Color::White());
    GameObject& loadingBox = *offer.Find("LoadingText");
    Card(loadingBox, Color(0.18f, 0.19f, 0.26f, 0.85f), 80);
    video.loadingText = &loadingBox;
    loadingBox.SetActive(false);
    menu.videoAdsHolder = &offer;
    menu.videoAdsButton = &video;

    // Once no revive is on offer, the same stage again stands where the offer stood.
    engine::UiButton& retry =
        Button(s, panel, "RetryButton", "Retry", TOP, {0, 820}, {700, 190}, palette::FRESH);
    Lifted(*retry.gameObject().GetComponentInChildren<UiText>()).SetFontSize(64);
    Emoji(s, retry.gameObject(), "Icon", "🔁", {0, 0.5f}, {90, 0}, 90);
    retry.onClick.AddListener([&menu] { menu.OnRetryClick(); });
    menu.retryButton = &retry.gameObject();

    engine::UiButton& close =
        Button(s, panel, "GameOverCloseButton", "", TOP, {0, 1170}, {620, 150}, palette::SKY);
    Lifted(LocalizedText(s, close.gameObject(), "No thanks", 52, Color::White()));
    close.gameObject().GetChild(0)->name = "Decline";
    Lifted(LocalizedText(s, close.gameObject(), "Continue", 52, Color::White()));
    close.gameObject().GetChild(1)->name = "Continue";
    menu.declineText = close.gameObject().GetChild(0);
    menu.continueText = close.gameObject().GetChild(1);
    close.onClick.AddListener([&menu] { menu.CloseMenu(); });

    menu.gameStateSO = &a.gameStateSO;
    menu.playerStateSO = &a.playerStateSO;
    menu.inGameMenuID = &a.inGameMenuID;
    menu.startGameEvent = &a.startGameEvent;
    menu.gamePendingEvent = &a.gamePendingEvent;

    menu.revivePlayerEvent = &a.revivePlayerEvent;
}

// ---------------------------------------------------------------------------------------------------------
// Pause and quit

void BuildPauseMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    // The back key resumes.
    auto& menu = MakeMenu<game::PauseMenu>(c, a.pauseMenuID);
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    ModalBackdrop(c, root);

    GameObject& panel = Dialog(s, root, {0, 0}, {860, 1000});
    Emoji(s, panel, "Icon", "⏸️", TOP, {0, 40}, 150);
    Bold(LocalizedTextAt(s, panel, "Title", "Paused", TOP, {0, 210}, {780, 110}, 76), palette::INK);
    engine::UiButton& resume =
        Button(s, panel, "ResumeButton", "Resume", TOP, {0, 390}, {680, 180}, palette::FRESH);
    Lifted(*resume.gameObject().GetComponentInChildren<UiText>()).SetFontSize(64);
    resume.onClick.AddListener([&menu] { menu.CloseMenu(); });
    Button(s, panel, "PauseSettingsButton", "Settings", TOP, {0, 610}, {680, 150}, palette::SKY)
        .onClick.AddListener([&menu] { menu.OnSettingsClick(); });
    Button(s, panel, "PauseHomeButton", "Home", TOP, {0, 800}, {680, 150}, palette::MUTED)
        .onClick.AddListener([&menu] { menu.OnHomeClick(); });

    menu.startCountdownEvent = &a.startCountdownEvent;
    menu.gamePendingEvent = &a.gamePendingEvent;
    menu.settingsMenuID = &a.settingsMenuID;
}

void BuildQuitMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::QuitMenu>(c, a.quitMenuID);
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    ModalBackdrop(c, root);

    GameObject& panel = Dialog(s, root, {0, 0}, {860, 640});
    Emoji(s, panel, "Icon", "👋", TOP, {0, 40}, 130);
    Bold(LocalizedTextAt(s, panel, "Title", "Quit?", TOP, {0, 200}, {780, 110}, 64), palette::INK);
    Button(s, panel, "QuitCancelButton", "Cancel", TOP, {-185, 420}, {330, 150}, palette::SKY)
        .onClick.AddListener([&menu] { menu.CloseMenu(); });
    Button(s, panel, "QuitButton", "Quit", TOP, {185, 420}, {330, 150}, palette::ACCENT)
        .onClick.AddListener([&menu] { menu.OnQuitClick(); });
    menu.quitGameEvent = &a.quitGameEvent;
}

// ---------------------------------------------------------------------------------------------------------
// Level complete and the review prompt

void BuildLevelCompleteMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::LevelCompleteMenu>(c, a.levelCompleteMenuID);
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    ModalBackdrop(c, root);

    GameObject& panel = Dialog(s, root, {0, 20}, {940, 1200});
    Emoji(s, panel, "Party", "🎉", TOP, {0, 0}, 220);
    Bold(LocalizedTextAt(s, panel, "Title", "Level Complete", TOP, {0, 180}, {880, 110}, 76), palette::FRESH);
    menu.stageText = &Bold(TextAt(s, panel, "StageText", "", TOP, {0, 290}, {700, 80}, 52), palette::INK);

    LocalizedTextAt(s, panel, "ScoreCaption", "Score", TOP, {0, 400}, {600, 60}, 40, palette::MUTED);
    menu.scoreText = &Bold(TextAt(s, panel, "ScoreText", "0", TOP, {0, 480}, {700, 110}, 96), palette::INK);

    GameObject& goldCard = Box(s, panel, "GoldCard", TOP, {0, 720}, {800, 240});
    Card(goldCard, palette::GOLD_SOFT, 48).raycastTarget = false;
    Emoji(s, goldCard, "Coin", "🪙", {0, 0.5f}, {120, 0}, 140);
    LocalizedTextAt(s, goldCard, "Caption", "Gold Earned", {0, 0}, {240, 70}, {520, 60}, 40, palette::MUTED,
                    TextAlignH::Left);
    engine::UiRect::Of(*goldCard.Find("Caption")).pivot = {0, 0.5f};
    menu.coinText = &Bold(TextAt(s, goldCard, "CoinText", "+0", {0, 0}, {240, 150}, {520, 110}, 88,
                                 palette::INK, TextAlignH::Left),
                          Color::FromBytes(214, 140, 20));
    engine::UiRect::Of(*goldCard.Find("CoinText")).pivot = {0, 0.5f};

    // Home beside the way on.
    engine::UiButton& home =
        Button(s, panel, "LevelCompleteHomeButton", "Home", TOP, {-270, 1030}, {280, 180}, palette::SKY);
    Lifted(*home.gameObject().GetComponentInChildren<UiText>());
    home.onClick.AddListener([&menu] { menu.OnHomeClick(); });
    engine::UiButton& next =
        Button(s, panel, "NextStageButton", "Next Stage", TOP, {150, 1030}, {540, 180}, palette::FRESH);
    Lifted(*next.gameObject().GetComponentInChildren<UiText>());
    next.onClick.AddListener([&menu] { menu.CloseMenu(); });

    menu.startGameEvent = &a.startGameEvent;
    menu.gamePendingEvent = &a.gamePendingEvent;
    menu.gameStateSO = &a.gameStateSO;
    menu.playerStateSO = &a.playerStateSO;
    menu.playerPrefSO = &a.playerPrefSO;
    menu.askReviewMenuID = &a.askReviewMenuID;
    // The pay flies from the character into the gold card, each time the menu opens.
    GameObject& flight = Fill(s, root, "CoinFlight");
    auto& coins = flight.AddComponent<game::CoinFlight>();
    coins.target = goldCard.Find("Coin");
    for (int i = 0; i < 8; ++i) {
        UiImage& coin = Emoji(s, flight, "FlyingCoin", "🪙", CENTRE, {}, 90);
        coin.raycastTarget = false;
        coins.coins.push_back(&coin);
    }
    // Confetti over the card and the dimmed round, each time the menu opens.
    GameObject& confetti = Fill(s, root, "Confetti");
    auto& burst = confetti.AddComponent<game::ConfettiBurst>();
    const Color colours[] = {palette::ACCENT, palette::FRESH, palette::SKY, palette::GOLD, palette::EXTREME};
    for (int i = 0; i < 36; ++i) {
        GameObject& piece =
            Box(s, confetti, "Piece", CENTRE, {}, {i % 3 == 0 ? 34.0f : 22.0f, i % 2 ? 18.0f : 30.0f});
        auto& image = piece.AddComponent<UiImage>(colours[i % 5], engine::UiShape::RoundedRectangle, 5.0f);
        image.raycastTarget = false;
        burst.pieces.push_back(&image);
    }
}

void BuildAskReviewMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::AskReviewMenu>(c, a.askReviewMenuID);
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    ModalBackdrop(c, root);

    GameObject& panel = Dialog(s, root, {0, 0}, {920, 980});
    for (int i = 0; i < 5; ++i)
        Emoji(s, panel, "Star", "⭐", TOP, {-280.0f + 140.0f * static_cast<float>(i), 110}, 110);
    Bold(LocalizedTextAt(s, panel, "Title", "Enjoying Chomp Chain?", TOP, {0, 260}, {840, 100}, 60),
         palette::INK);
    LocalizedTextAt(s, panel, "Description", "Review Prompt Description", TOP, {0, 420}, {800, 200}, 40,
                    palette::MUTED);
    engine::UiButton& yes =
        Button(s, panel, "RateUsButton", "Rate Us", TOP, {0, 650}, {640, 160}, palette::ACCENT);
    Lifted(*yes.gameObject().GetComponentInChildren<UiText>());
    yes.onClick.AddListener([&menu] { menu.OnYesClick(); });
    Button(s, panel, "NoThanksButton", "No thanks", TOP, {0, 845}, {640, 150}, palette::MUTED)
        .onClick.AddListener([&menu] { menu.OnNoClick(); });

    menu.playerPrefSO = &a.playerPrefSO;
    // The settings file's package identifier; this build's default until the assembly loads the file.
    menu.packageIdentifier = a.data.settings.package;
}

// ---------------------------------------------------------------------------------------------------------
// Message box and blocker

void BuildMessageMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::MessageMenu>(c, a.messageMenuID, {false, true});
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    ModalBackdrop(c, root);

    GameObject& panel = Dialog(s, root, {0, 0}, {900, 720});
    Emoji(s, panel, "Icon", "💬", TOP, {0, 110}, 130);
    UiText& message = TextAt(s, panel, "MessageText", "", TOP, {0, 340}, {800, 280}, 46, palette::INK);
    menu.messageText = &message;
    engine::UiButton& close =
        Button(s, panel, "MessageCloseButton", "OK", TOP, {0, 590}, {520, 150}, palette::ACCENT);
    close.onClick.AddListener([&menu] { menu.CloseMenu(); });
    menu.closeButton = &close;
}

void BuildBlocker(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::Blocker>(c, a.blockerID, {false, false});
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    // Invisible, but it takes every tap meant for the menus beneath.
    Card(Fill(s, root, "TapCatcher"), Color(0, 0, 0, 0), 0);
    GameObject& badge = Box(s, root, "Badge", CENTRE, {}, {200, 200});
    Card(badge, Color(0.18f, 0.19f, 0.26f, 0.75f), 48).raycastTarget = false;
    engine::UiSpinner::Build(s, Box(s, badge, "Spinner", CENTRE, {}, {110, 110}), 8, 24, Color::White());
}

}  // namespace

void BuildRoundMenus(MenuContext& context) {
    // The order of the manager's list; later siblings draw on top until a menu is opened.
    BuildStartMenu(context);
    BuildGameModeMenu(context);
    BuildInGameUi(context);
    BuildTutorialMenu(context);
    BuildGameOverMenu(context);
    BuildLevelCompleteMenu(context);
    BuildAskReviewMenu(context);
    BuildPauseMenu(context);
    BuildQuitMenu(context);
    BuildMessageMenu(context);
    BuildBlocker(context);
}

}  // namespace app::menus

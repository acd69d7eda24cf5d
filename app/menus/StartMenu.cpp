/*
 * Builds the start screen, the hub from which a round is started and the settings, account, level,
 * mode and gacha menus are opened. The widgets are laid out from back to front and top to bottom,
 * with placeholder texts. The ones that change are then handed by reference to game::StartMenu,
 * which has to be added after them. Last, button clicks are routed to that component, and three
 * shared events make it run UpdatePlayerInfo again.
 */
#include "app/menus/Screens.h"

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/CharacterPicture.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/menus/StartMenu.h"

namespace app::menus {

using engine::Color;
using engine::GameObject;
using engine::TextAlignH;
using engine::UiImage;
using engine::UiText;
using engine::Vector2;

void BuildStartMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    GameObject& root = MenuObject(c, a.startMenuID);
    engine::Scene& s = c.scene;

    // Comes first so that the siblings added later draw over it. At 0.93 alpha it lets a trace of
    // what lies behind show through.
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
    // TextAt centres its box on the given point, so the pivot is moved to the left middle
    // afterwards and 130 becomes the text's left edge. The box then runs from 130 to 440 inside
    // the 460 wide pill; centred, it would run from -25 to 285, across the coin.
    UiText& goldText = Bold(TextAt(s, goldPill, "GoldText", "0", {0, 0.5f}, {130, 0}, {310, 100}, 56,
                                   palette::INK, TextAlignH::Left),
                            palette::INK);
    engine::UiRect::Of(*goldPill.Find("GoldText")).pivot = {0, 0.5f};
    // Keeps a long amount on one line instead of breaking it inside the pill.
    goldText.wrap = false;
    engine::UiButton& settings = IconButton(s, root, "SettingsButton", "⚙️", {1, 0}, {-105, 110}, 130);
    engine::UiButton& account = IconButton(s, root, "AccountButton", "👤", {1, 0}, {-255, 110}, 130);
    // Today's gift, between the gold and the icons, while it is due.
    engine::UiButton& gift =
        Button(s, root, "DailyGiftButton", "", TOP_LEFT, {630, 110}, {230, 120}, palette::GOLD_DEEP);
    Emoji(s, gift.gameObject(), "Icon", "🎁", {0, 0.5f}, {52, 0}, 76);
    // Starts empty, as the menu component receives this text to fill. The pivot change below makes
    // 96 its left edge, just right of the icon, which ends at 52 + 38 = 90.
    UiText& giftText = Bold(TextAt(s, gift.gameObject(), "GiftText", "", {0, 0.5f}, {96, 0}, {128, 90}, 40,
                                   Color::White(), TextAlignH::Left));
    engine::UiRect::Of(*gift.gameObject().Find("GiftText")).pivot = {0, 0.5f};
    giftText.wrap = false;
    // Hidden from the start; the menu gets this object as dailyGiftButton and decides when it
    // shows.
    gift.gameObject().SetActive(false);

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
    // This text and the stage text below are built empty and reach the menu through its wiring.
    UiText& gameModeText =
        TextAt(s, stageCard, "GameModeText", "", TOP, {0, 64}, {700, 70}, 44, palette::MUTED);
    UiText& stageText =
        Bold(TextAt(s, stageCard, "StageText", "", TOP, {0, 154}, {700, 110}, 84), palette::INK);

    // Play: the biggest thing on the screen, in the mode's colour.
    engine::UiButton& play =
        Button(s, root, "PlayButton", "Play", TOP, {0, 1120}, {760, 200}, palette::ACCENT);
    // The label is found by type among the button's children, so this relies on Button having
    // created a UiText there.
    Lifted(*play.gameObject().GetComponentInChildren<UiText>()).SetFontSize(80);

    // This pair lines up with the 970 wide gacha button below: 470 wide and centred at -250 and
    // 250, they span -485 to -15 and 15 to 485, with 30 between them.
    engine::UiButton& levelSelect =
        Button(s, root, "LevelSelectButton", "Level Select", TOP, {-250, 1350}, {470, 150}, palette::SKY);
    engine::UiButton& mode =
        Button(s, root, "ModeButton", "Mode", TOP, {250, 1350}, {470, 150}, palette::FRESH);
    engine::UiButton& gacha =
        Button(s, root, "GachaButton", "Gacha", TOP, {0, 1530}, {970, 150}, palette::GOLD_DEEP);
    Emoji(s, gacha.gameObject(), "Icon", "🎁", {0, 0.5f}, {90, 0}, 96);

    // Shown once, the first time Extreme mode is open.
    GameObject& notice =
        Panel(s, root, "ExtremeModeAvailable", TOP, {0, 1760}, {990, 230}, palette::EXTREME_SOFT, 44);
    Emoji(s, notice, "Icon", "🔥", {0, 0.5f}, {90, 0}, 110);
    LocalizedTextAt(s, notice, "Description", "Extreme Mode Available Description", {0, 0.5f}, {170, 0},
                    {790, 210}, 36, palette::EXTREME, TextAlignH::Left);
    // Again a left-middle pivot, so the description runs from 170 to 960 in the 990 wide notice
    // and clears the icon, which ends at 145.
    engine::UiRect::Of(*notice.Find("Description")).pivot = {0, 0.5f};
    notice.SetActive(false);

    // The play button's own image is passed, not the button, because the menu recolours it by game
    // mode.
    auto& menu = AddMenu<game::StartMenu>(c, root, a.startMenuID, {false, false},
                                          game::StartMenu::Wiring{
                                              .startGameEvent = a.startGameEvent,
                                              .playerPrefSO = a.playerPrefSO,
                                              .gameStateSO = a.gameStateSO,
                                              .quitMenuID = a.quitMenuID,
                                              .playButton = *play.gameObject().GetComponent<UiImage>(),
                                              .goldText = goldText,
                                              .gameModeText = gameModeText,
                                              .stageText = stageText,
                                              .extremeModeAvailableDescription = notice,
                                              .dailyGiftButton = gift.gameObject(),
                                              .dailyGiftText = giftText,
                                              .dailyGift = a.data.dailyGift,
                                              .networkSaveMeEvent = a.networkSaveMeEvent,
                                              .giftAudioSO = a.sounds.gift,
                                              .audioPlaySfxEvent = a.playSfxEvent,
                                          });
    // These two colours are plain fields rather than part of the wiring, so they are set once the
    // component exists. The normal one matches the colour the play button was built with.
    menu.normalModePlayButton = palette::ACCENT;
    menu.extremeModePlayButton = palette::EXTREME;
    // The listeners run long after this function has returned, so they capture the menu component
    // and the shared assets, which have to outlive the buttons. The menu IDs are read from the
    // assets at the moment of the click.
    settings.onClick.AddListener([&menu, &a] { menu.OpenAnotherMenu(a.settingsMenuID); });
    account.onClick.AddListener([&menu, &a] { menu.OpenAnotherMenu(a.accountMenuID); });
    play.onClick.AddListener([&menu] { menu.OnStartButtonClick(); });
    levelSelect.onClick.AddListener([&menu, &a] { menu.OpenAnotherMenu(a.levelMenuID); });
    mode.onClick.AddListener([&menu, &a] { menu.OpenAnotherMenu(a.gameModeMenuID); });
    gacha.onClick.AddListener([&menu, &a] { menu.OpenAnotherMenu(a.gachaMenuID); });
    gift.onClick.AddListener([&menu] { menu.OnDailyGiftClick(); });

    // Nothing in this builder fills in the player's details; that happens in UpdatePlayerInfo,
    // which these three events share.
    Listen(root, a.refreshPlayerInfoEvent, [&menu] { menu.UpdatePlayerInfo(); });
    // The load has told the server's clock, which a linked profile's daily gift goes by.
    Listen(root, a.preloadCompleteEvent, [&menu] { menu.UpdatePlayerInfo(); });
    Listen(root, a.gameModeChangeEvent, [&menu] { menu.UpdatePlayerInfo(); });
}

}  // namespace app::menus

#include "app/menus/ScreenMenus.h"

#include <functional>
#include <string>
#include <utility>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/CharacterPicture.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiFade.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"
#include "game/ads/VideoAdsButton.h"
#include "game/framework/ImageLoader.h"
#include "game/gacha/GachaItem.h"
#include "game/gacha/GachaMenu.h"
#include "game/gacha/GachaOddsPanel.h"
#include "game/gacha/PlayerEquipSlotImage.h"
#include "game/menus/LevelItem.h"
#include "game/menus/LevelMenu.h"
#include "game/menus/LocaleImage.h"
#include "game/menus/LocaleText.h"
#include "game/menus/SettingsMenu.h"
#include "game/menus/ToggleImageButton.h"
#include "game/menus/localization/LocalizationService.h"

namespace app::menus {
namespace {

using engine::Color;
using engine::GameObject;
using engine::UiImage;
using engine::UiRect;
using engine::UiText;
using engine::Vector2;

// Extreme mode's darker palette.
const Color EXTREME_BG = Color::FromBytes(44, 30, 66);
const Color EXTREME_TILE = Color::FromBytes(168, 92, 226);
const Color NORMAL_TILE = Color::FromBytes(255, 170, 70);
const Color LOCKED_TINT{0.62f, 0.62f, 0.68f, 0.55f};
const Color TRACK_OFF = Color::FromBytes(214, 218, 230);

// Close buttons go through the manager so the close sound plays and the stack stays right.
void CloseOnClick(engine::UiButton& button, SharedAssets& a, game::StringVariable& id) {
    button.onClick.AddListener([&a, &id] { a.closeMenuEvent.Raise(id.Value); });
}

// A round page arrow: the glyph comes from the CJK face, which has the geometric shapes.
UiImage& Arrow(engine::Scene& scene, GameObject& parent, const char* name, const char* glyph, Vector2 anchor,
               Vector2 position) {
    GameObject& o = Box(scene, parent, name, anchor, position, {BUTTON_HEIGHT, BUTTON_HEIGHT});
    UiImage& image = o.AddComponent<UiImage>(palette::ACCENT, engine::UiShape::Circle);
    o.AddComponent<engine::UiButton>();
    UiText& label = Text(scene, o, glyph, 60, Color::White());
    label.SetFontFamily(engine::FontFamily::SimplifiedChinese);
    return image;
}

// Level select ------------------------------------------------------------------------------------------

void BuildLevelItem(GameObject& root, SharedAssets& a) {
    engine::Scene& scene = root.scene();
    UiRect::Of(root);
    auto& image = root.AddComponent<UiImage>(NORMAL_TILE, engine::UiShape::RoundedRectangle, 44.0f);
    auto& button = root.AddComponent<engine::UiButton>();
    button.targetGraphic = &image;
    UiText& number = Lifted(Text(scene, root, "", 64, Color::White()));
    engine::UiImage& lock = Emoji(scene, root, "Lock", "🔒", CENTRE, {}, {64.0f, 64.0f});
    lock.color = Color(1.0f, 1.0f, 1.0f, 0.55f);

    auto& item = root.AddComponent<game::LevelItem>();
    item.gameStateSO = &a.gameStateSO;
    item.playerPrefSO = &a.playerPrefSO;
    item.gameRestartEvent = &a.gameRestartEvent;
    item.normalModeSprite = {nullptr, NORMAL_TILE};
    item.extremeModeSprite = {nullptr, EXTREME_TILE};
    item.normalModeDisabledSprite = LOCKED_TINT;
    item.extremeModeDisabledSprite = Color(0.45f, 0.42f, 0.55f, 0.6f);
    item.levelText = &number;
    item.image = &image;
    item.button = &button;
    item.lockIcon = &lock.gameObject();
    // The level Play would start carries a star in its corner.
    item.currentMarker =
        &Emoji(scene, root, "CurrentMarker", "⭐", {1.0f, 0.0f}, {-26.0f, 26.0f}, {58.0f, 58.0f}).gameObject();
    button.onClick.AddListener([&item] { item.onClicked(); });
}

game::LevelMenu& BuildLevelMenu(MenuContext& context) {
    engine::Scene& scene = context.scene;
    SharedAssets& a = context.assets;
    auto& menu = MakeMenu<game::LevelMenu>(context, a.levelMenuID);
    GameObject& root = menu.gameObject();
    menu.dynamicPoolSO = &a.dynamicPoolSO;
    menu.playerPrefSO = &a.playerPrefSO;
    menu.gameStateSO = &a.gameStateSO;
    menu.refreshPlayerInfoEvent = &a.refreshPlayerInfoEvent;
    menu.normalModeBg = {nullptr, palette::PAPER};
    menu.normalModeHeader = {nullptr, palette::ACCENT};
    menu.normalModeArrow = {nullptr, palette::ACCENT};
    menu.extremeModeBg = {nullptr, EXTREME_BG};
    menu.extremeModeHeader = {nullptr, palette::EXTREME};
    menu.extremeModeArrow = {nullptr, EXTREME_TILE};

    // Background and header; the background takes the taps meant for the field beneath.
    menu.bg = &Card(Fill(scene, root, "Background"), palette::PAPER, 0.0f);
    GameObject& header = Box(scene, root, "Header", TOP, {0.0f, -60.0f}, {1080.0f, 370.0f}, TOP);
    menu.titleBg = &Card(header, palette::ACCENT, 64.0f);
    GameObject& caption = Box(scene, header, "Caption", TOP, {0.0f, 130.0f}, {1000.0f, 60.0f}, TOP);
    LocalizedText(scene, caption, "Level Select", 44, Color(1.0f, 1.0f, 1.0f, 0.85f));
    GameObject& normalTitle =
        Box(scene, header, "NormalModeTitle", TOP, {0.0f, 200.0f}, {1000.0f, 110.0f}, TOP);
    Lifted(LocalizedText(scene, normalTitle, "Normal Mode", 80, Color::White()));
    GameObject& extremeTitle =
        Box(scene, header, "ExtremeModeTitle", TOP, {0.0f, 200.0f}, {1000.0f, 110.0f}, TOP);
    Lifted(LocalizedText(scene, extremeTitle, "Extreme Mode", 80, Color::White()));
    menu.normalModeText = &normalTitle;
    menu.extremeModeText = &extremeTitle;

    // The grid of levels: 5 columns of thumb-sized tiles in a scrolling view.
    const ScrollGrid levels = ScrollingGrid(scene, root, "LevelScroll", {0.0f, 340.0f}, {1000.0f, 1200.0f}, 5,
                                            {168.0f, 168.0f}, {24.0f, 24.0f}, 32.0f);
    GameObject& view = levels.view;
    GameObject& content = levels.content;
    Card(view, Color(1.0f, 1.0f, 1.0f, 0.12f), 48.0f);
    GameObject& itemTemplate = scene.CreateTemplate(
        "Level", [&a](GameObject& o) { BuildLevelItem(o, a); }, &content);
    itemTemplate.SetActive(true);  // the template is the first button of every page
    menu.levelItemTemplate = itemTemplate.GetComponent<game::LevelItem>();
    menu.levelItemTemplateHolder = &content;
    menu.scrollRect = &view;

    // Pages.
    GameObject& pageBar = Box(scene, root, "PageBar", TOP, {0.0f, 1570.0f}, {1000.0f, BUTTON_HEIGHT}, TOP);
    menu.previousPageButton = &Arrow(scene, pageBar, "PreviousPageButton", "◀", {0.0f, 0.5f}, {75.0f, 0.0f});
    menu.nextPageButton = &Arrow(scene, pageBar, "NextPageButton", "▶", {1.0f, 0.5f}, {-75.0f, 0.0f});
    GameObject& page = Box(scene, pageBar, "PageText", CENTRE, {}, {320.0f, 110.0f});
    Card(page, palette::CARD, 52.0f);
    menu.pageText = &Bold(CodeText(scene, page, "", 48, palette::MUTED));
    menu.previousPageButton->gameObject().GetComponent<engine::UiButton>()->onClick.AddListener(
        [&menu] { menu.PreviousPage(); });
    menu.nextPageButton->gameObject().GetComponent<engine::UiButton>()->onClick.AddListener(
        [&menu] { menu.NextPage(); });

    // Close and the mode switch; Extreme's switch wears the lock until it opens.
    GameObject& bottom = Box(scene, root, "BottomBar", TOP, {0.0f, 1745.0f}, {1000.0f, 150.0f}, TOP);
    auto& close = Button(scene, bottom, "LevelCloseButton", "Close", {0.0f, 0.5f}, {150.0f, 0.0f},
                         {300.0f, BUTTON_HEIGHT}, palette::MUTED);
    CloseOnClick(close, a, a.levelMenuID);
    menu.extremeModeButton = &Button(scene, bottom, "ExtremeModeButton", "Extreme Mode", {1.0f, 0.5f},
                                     {-340.0f, 0.0f}, {680.0f, BUTTON_HEIGHT}, palette::EXTREME);
    menu.normalModeButton = &Button(scene, bottom, "NormalModeButton", "Normal Mode", {1.0f, 0.5f},
                                    {-340.0f, 0.0f}, {680.0f, BUTTON_HEIGHT}, palette::ACCENT);
    menu.extremeModeButton->onClick.AddListener([&menu] { menu.SwitchMode(); });
    menu.normalModeButton->onClick.AddListener([&menu] { menu.SwitchMode(); });

    GameObject& locked = Fill(scene, menu.extremeModeButton->gameObject(), "ExtremeModeLocked");
    Card(locked, Color::FromBytes(70, 52, 92), BUTTON_HEIGHT * 0.48f);
    Emoji(scene, locked, "LockIcon", "🔒", {0.0f, 0.5f}, {80.0f, 0.0f}, {76.0f, 76.0f});
    GameObject& lockText =
        Box(scene, locked, "LockText", {0.0f, 0.5f}, {140.0f, 0.0f}, {510.0f, 140.0f}, {0.0f, 0.5f});
    menu.extremeModeLocked = &locked;
    menu.extremeModeLockedText =
        &CodeText(scene, lockText, "", 32, Color(1.0f, 1.0f, 1.0f, 0.92f), engine::TextAlignH::Left);
    return menu;
}

// Settings ----------------------------------------------------------------------------------------------

game::ToggleImageButton& Switch(engine::Scene& scene, GameObject& row, const char* name,
                                std::function<void()> onClick) {
    GameObject& o = Box(scene, row, name, {1.0f, 0.5f}, {-110.0f, 0.0f}, {200.0f, 112.0f});
    auto& hit = o.AddComponent<UiImage>(Color::Clear());
    auto& button = o.AddComponent<engine::UiButton>();
    button.targetGraphic = &hit;
    button.onClick.AddListener(std::move(onClick));
    auto& toggle = o.AddComponent<game::ToggleImageButton>();
    for (const bool on : {true, false}) {
        GameObject& icon = Fill(scene, o, on ? "On" : "Off");
        Card(icon, on ? palette::FRESH : TRACK_OFF, 56.0f).raycastTarget = false;
        GameObject& knob =
            Box(scene, icon, "Knob", {on ? 1.0f : 0.0f, 0.5f}, {on ? -56.0f : 56.0f, 0.0f}, {88.0f, 88.0f});
        knob.AddComponent<UiImage>(Color::White(), engine::UiShape::Circle).raycastTarget = false;
        (on ? toggle.onIcon : toggle.offIcon) = &icon;
    }
    return toggle;
}

GameObject& SettingsRow(engine::Scene& scene, GameObject& panel, const char* name, const char* emoji,
                        const std::string& key, float y) {
    GameObject& row = Box(scene, panel, name, TOP, {0.0f, y}, {820.0f, 150.0f}, TOP);
    Card(row, palette::FIELD, 40.0f);
    Emoji(scene, row, "Icon", emoji, {0.0f, 0.5f}, {80.0f, 0.0f}, {84.0f, 84.0f});
    GameObject& caption =
        Box(scene, row, "Caption", {0.0f, 0.5f}, {150.0f, 0.0f}, {420.0f, 150.0f}, {0.0f, 0.5f});
    Bold(LocalizedText(scene, caption, key, 50, palette::INK, engine::TextAlignH::Left));
    return row;
}

game::SettingsMenu& BuildSettingsMenu(MenuContext& context) {
    engine::Scene& scene = context.scene;
    SharedAssets& a = context.assets;
    auto& menu = MakeMenu<game::SettingsMenu>(context, a.settingsMenuID);
    GameObject& root = menu.gameObject();
    menu.playerPrefSO = &a.playerPrefSO;
    menu.updateLocaleEvent = &a.updateLocaleEvent;
    menu.updateSfxVolumeEvent = &a.updateSfxVolumeEvent;
    menu.updateBgmVolumeEvent = &a.updateBgmVolumeEvent;

    Scrim(scene, root);
    GameObject& panel = Box(scene, root, "Panel", CENTRE, {}, {920.0f, 1420.0f});
    Card(panel, palette::CARD, 60.0f);
    Emoji(scene, panel, "Icon", "⚙️", TOP, {0.0f, 110.0f}, {120.0f, 120.0f});
    GameObject& title = Box(scene, panel, "Title", TOP, {0.0f, 190.0f}, {820.0f, 110.0f}, TOP);
    Bold(LocalizedText(scene, title, "Settings", 72));

    // Each switch's row icon shows the state too: a speaker or a muted one, and so on.
    const auto withIcons = [&scene](GameObject& row, game::ToggleImageButton& toggle, const char* offEmoji) {
        toggle.onBadge = row.Find("Icon");
        toggle.offBadge =
            &Emoji(scene, row, "IconOff", offEmoji, {0.0f, 0.5f}, {80.0f, 0.0f}, {84.0f, 84.0f}).gameObject();
        return &toggle;
    };
    GameObject& sound = SettingsRow(scene, panel, "SoundRow", "🔊", "Sound", 340.0f);
    menu.toggleSfxButton =
        withIcons(sound, Switch(scene, sound, "SoundToggle", [&menu] { menu.OnToggleSfxClick(); }), "🔇");
    GameObject& music = SettingsRow(scene, panel, "MusicRow", "🎵", "Music", 520.0f);
    menu.toggleBgmButton =
        withIcons(music, Switch(scene, music, "MusicToggle", [&menu] { menu.OnToggleBgmClick(); }), "🔕");

    GameObject& vibration = SettingsRow(scene, panel, "VibrationRow", "📳", "Vibration", 700.0f);
    menu.toggleVibrationButton = withIcons(
        vibration, Switch(scene, vibration, "VibrationToggle", [&menu] { menu.OnToggleVibrationClick(); }),
        "📴");

    GameObject& language = SettingsRow(scene, panel, "LanguageRow", "🌐", "Language", 880.0f);
    auto& flag = Emoji(scene, language, "LanguageFlag", "🇬🇧", {1.0f, 0.5f}, {-80.0f, 0.0f}, {84.0f, 84.0f});
    auto& localeImage = flag.gameObject().AddComponent<game::LocaleImage>();
    localeImage.image = &flag;
    localeImage.enSprite = game::ImageLoader::LoadSprite("emoji/🇬🇧");
    localeImage.zhTWSprite = game::ImageLoader::LoadSprite("emoji/🇹🇼");
    localeImage.zhCNSprite = game::ImageLoader::LoadSprite("emoji/🇨🇳");

    GameObject& dd = Box(scene, panel, "LanguageDropdown", TOP, {0.0f, 1050.0f}, {820.0f, 150.0f}, TOP);
    Card(dd, palette::CARD, 40.0f);
    GameObject& border = Fill(scene, dd, "Border");
    Card(border, palette::FIELD, 40.0f).raycastTarget = false;
    GameObject& inner = Fill(scene, border, "Inner", 6.0f);
    Card(inner, palette::CARD, 36.0f).raycastTarget = false;
    auto& dropdown = dd.AddComponent<engine::UiDropdown>();
    GameObject& captionBox =
        Box(scene, dd, "Caption", {0.0f, 0.5f}, {50.0f, 0.0f}, {640.0f, 150.0f}, {0.0f, 0.5f});
    dropdown.captionText = &Bold(CodeText(scene, captionBox, "", 50, palette::INK, engine::TextAlignH::Left));
    GameObject& chevron = Box(scene, dd, "Arrow", {1.0f, 0.5f}, {-70.0f, 0.0f}, {70.0f, 70.0f});
    chevron.AddComponent<UiText>("▼", 38, palette::MUTED)
        .SetFontFamily(engine::FontFamily::SimplifiedChinese);
    // Each language's name is written in that language, so the list needs the face with every script.
    dropdown.fontFamily = engine::FontFamily::TraditionalChinese;
    dropdown.fontSize = 50;
    dropdown.itemHeight = 140.0f;
    const auto* service = Localization::LocalizationService::Instance();
    for (const char* key : {"English", "Traditional Chinese", "Simplified Chinese"})
        dropdown.AddOption(service ? service->GetTextByKey(key) : std::string(key));
    dropdown.SetValueWithoutNotify(0);
    dropdown.onValueChanged.AddListener([&menu](int val) { menu.OnLocaleButtonValueChanged(val); });
    menu.languageDropdown = &dropdown;

    auto& close = Button(scene, panel, "SettingsCloseButton", "Close", TOP, {0.0f, 1325.0f},
                         {820.0f, BUTTON_HEIGHT}, palette::ACCENT);
    CloseOnClick(close, a, a.settingsMenuID);
    return menu;
}

// Gacha -------------------------------------------------------------------------------------------------

void BuildGachaItem(GameObject& root, SharedAssets& a) {
    engine::Scene& scene = root.scene();
    UiRect::Of(root);
    // The roll highlight reaches past the cell so it reads around the worn border too.
    GameObject& roll = Fill(scene, root, "RollHighlight", -12.0f);
    Card(roll, palette::GOLD, 52.0f).raycastTarget = false;
    GameObject& worn = Fill(scene, root, "EquippedBorder");
    auto& wornImage = Card(worn, palette::FRESH, 42.0f);
    wornImage.raycastTarget = false;
    GameObject& bgObject = Fill(scene, root, "Bg", 9.0f);
    auto& bg = Card(bgObject, palette::FIELD, 34.0f);
    GameObject& previewObject = Fill(scene, root, "Preview", 26.0f);
    auto& preview = previewObject.AddComponent<UiImage>();
    preview.preserveAspect = true;
    preview.raycastTarget = false;
    auto& button = root.AddComponent<engine::UiButton>();
    button.targetGraphic = &bg;

    auto& item = root.AddComponent<game::GachaItem>();
    item.previewImage = &preview;
    item.equippedHighlightBorder = &wornImage;
    item.rollHighlightBorder = &roll;
    item.bg = &bg;
    item.button = &button;
    item.playerPrefSO = &a.playerPrefSO;
    item.networkSaveMeEvent = &a.networkSaveMeEvent;
    item.refreshPlayerInfoEvent = &a.refreshPlayerInfoEvent;
    button.onClick.AddListener([&item] { item.OnEquipClick(); });
}

void BuildOddsRow(GameObject& root) {
    engine::Scene& scene = root.scene();
    UiRect::Of(root);
    Card(root, palette::FIELD, 34.0f).raycastTarget = false;
    Emoji(scene, root, "Icon", "❔", {0.0f, 0.5f}, {66.0f, 0.0f}, {84.0f, 84.0f});
    GameObject& chance =
        Box(scene, root, "Chance", {0.0f, 0.5f}, {126.0f, 0.0f}, {120.0f, 100.0f}, {0.0f, 0.5f});
    Bold(Text(scene, chance, "", 40, palette::INK, engine::TextAlignH::Left));
    GameObject& owned = Box(scene, root, "Owned", {1.0f, 0.5f}, {-86.0f, 0.0f}, {148.0f, 64.0f});
    Card(owned, palette::FRESH, 32.0f).raycastTarget = false;
    Bold(LocalizedText(scene, owned, "Owned", 28, Color::White()));
}

game::GachaOddsPanel& BuildOddsPanel(engine::Scene& scene, GameObject& root, SharedAssets& a) {
    GameObject& layer = Fill(scene, root, "OddsPanel");
    auto& panel = layer.AddComponent<game::GachaOddsPanel>();
    Scrim(scene, layer);
    GameObject& card = Box(scene, layer, "Card", CENTRE, {}, {960.0f, 1640.0f});
    Card(card, palette::CARD, 60.0f);
    GameObject& title = Box(scene, card, "Title", TOP, {0.0f, 50.0f}, {860.0f, 100.0f}, TOP);
    Bold(LocalizedText(scene, title, "Odds", 68));
    GameObject& description = Box(scene, card, "Description", TOP, {0.0f, 160.0f}, {860.0f, 110.0f}, TOP);
    panel.descriptionText = &CodeText(scene, description, "", 38, palette::MUTED);
    GameObject& duplicate = Box(scene, card, "Duplicate", TOP, {0.0f, 270.0f}, {860.0f, 110.0f}, TOP);
    panel.duplicateText = &Bold(CodeText(scene, duplicate, "", 38, palette::ACCENT));

    GameObject& content = ScrollingGrid(scene, card, "OddsScroll", {0.0f, 400.0f}, {880.0f, 1030.0f}, 2,
                                        {424.0f, 112.0f}, {16.0f, 16.0f}, 8.0f)
                              .content;
    panel.rowTemplate = &scene.CreateTemplate("OddsRow", BuildOddsRow, &card);
    panel.rowHolder = &content;
    panel.playerPrefSO = &a.playerPrefSO;
    panel.equipCollection = &a.data.equipCollection;
    panel.dynamicPoolSO = &a.dynamicPoolSO;

    auto& close = Button(scene, card, "OddsCloseButton", "Close", TOP, {0.0f, 1535.0f},
                         {860.0f, BUTTON_HEIGHT}, palette::ACCENT);
    close.onClick.AddListener([&panel] { panel.Hide(); });
    layer.SetActive(false);
    return panel;
}

// The character of the round, wearing the equipped items.
void BuildPreviewCharacter(engine::Scene& scene, GameObject& parent, SharedAssets& a, game::GachaMenu& menu) {
    GameObject& character =
        CharacterPicture(scene, parent, "Character", {0.0f, 0.5f}, {250.0f, 20.0f}, 400.0f, a);
    character.GetComponentsInChildren(menu.playerEquipSlots);
}

game::GachaMenu& BuildGachaMenu(MenuContext& context) {
    engine::Scene& scene = context.scene;
    SharedAssets& a = context.assets;
    auto& menu = MakeMenu<game::GachaMenu>(context, a.gachaMenuID);
    GameObject& root = menu.gameObject();
    menu.playerPrefSO = &a.playerPrefSO;
    menu.equipCollection = &a.data.equipCollection;
    menu.dynamicPoolSO = &a.dynamicPoolSO;
    menu.gachaRollSoundSO = &a.sounds.gachaRoll;
    menu.networkSaveMeEvent = &a.networkSaveMeEvent;
    menu.refreshPlayerInfoEvent = &a.refreshPlayerInfoEvent;
    menu.playAudioSfxGameEvent = &a.playSfxEvent;
    menu.gachaItemUiDatas = {
        {game::EquipType::Eyewear,
         {nullptr, palette::SKY},
         LOCKED_TINT,
         {nullptr, Color::FromBytes(226, 238, 255)}},
        {game::EquipType::Headwear,
         {nullptr, palette::ACCENT},
         LOCKED_TINT,
         {nullptr, Color::FromBytes(255, 232, 224)}},
        {game::EquipType::Neckwear,
         {nullptr, palette::FRESH},
         LOCKED_TINT,
         {nullptr, Color::FromBytes(226, 246, 232)}},
    };
    Listen(root, a.refreshPlayerInfoEvent, [&menu] { menu.UpdatePlayerInfo(); });

    Card(Fill(scene, root, "Background"), palette::PAPER, 0.0f);
    GameObject& header = Box(scene, root, "Header", TOP, {0.0f, -60.0f}, {1080.0f, 340.0f}, TOP);
    Card(header, palette::ACCENT, 64.0f);
    GameObject& title = Box(scene, header, "Title", TOP, {0.0f, 140.0f}, {420.0f, 130.0f}, TOP);
    Lifted(LocalizedText(scene, title, "Gacha", 76, Color::White()));
    menu.closeButton = &Button(scene, header, "GachaCloseButton", "Close", TOP_LEFT, {160.0f, 205.0f},
                               {250.0f, BUTTON_HEIGHT}, Color(1.0f, 1.0f, 1.0f, 0.25f));
    CloseOnClick(*menu.closeButton, a, a.gachaMenuID);
    GameObject& goldPill = Box(scene, header, "GoldPill", {1.0f, 0.0f}, {-180.0f, 205.0f}, {300.0f, 112.0f});
    Card(goldPill, palette::CARD, 56.0f);
    Emoji(scene, goldPill, "Coin", "🪙", {0.0f, 0.5f}, {56.0f, 0.0f}, {72.0f, 72.0f});
    GameObject& gold =
        Box(scene, goldPill, "GachaGoldText", {0.0f, 0.5f}, {102.0f, 0.0f}, {180.0f, 100.0f}, {0.0f, 0.5f});
    menu.goldText = &Bold(Text(scene, gold, "0", 48, palette::INK, engine::TextAlignH::Left));

    // Preview of the character, the hint and the odds.
    GameObject& stage = Box(scene, root, "Preview", TOP, {0.0f, 310.0f}, {1000.0f, 460.0f}, TOP);
    Card(stage, palette::CARD, 52.0f);
    BuildPreviewCharacter(scene, stage, a, menu);
    GameObject& hint =
        Box(scene, stage, "Hint", {1.0f, 0.0f}, {-250.0f, 60.0f}, {440.0f, 200.0f}, {0.5f, 0.0f});
    LocalizedText(scene, hint, "Tap an owned item to wear it", 40, palette::MUTED);
    menu.oddsButton = &Button(scene, stage, "OddsButton", "Odds", {1.0f, 1.0f}, {-250.0f, -110.0f},
                              {360.0f, BUTTON_HEIGHT}, palette::SKY);
    menu.oddsButton->onClick.AddListener([&menu] { menu.OnOddsClick(); });

    // Every item of the catalogue.
    GameObject& view = Box(scene, root, "GachaScroll", TOP, {0.0f, 800.0f}, {1000.0f, 740.0f}, TOP);
    Card(view, Color(1.0f, 1.0f, 1.0f, 0.6f), 48.0f);
    view.AddComponent<engine::UiScrollView>();
    UiRect::Of(view).clipsChildren = true;
    GameObject& content = Box(scene, view, "Content", TOP_LEFT, {}, {1000.0f, 0.0f}, TOP_LEFT);
    auto& grid = content.AddComponent<engine::UiGridLayout>();
    grid.cellSize = {160.0f, 160.0f};
    grid.spacing = {22.0f, 20.0f};
    grid.paddingTop = grid.paddingBottom = 20.0f;
    grid.constraint = engine::UiGridLayout::Constraint::FixedColumnCount;
    grid.constraintCount = 5;
    grid.childAlignment = engine::UiGridLayout::Alignment::UpperCenter;
    grid.fitContentHeight = true;
    GameObject& itemTemplate = scene.CreateTemplate(
        "GachaItem", [&a](GameObject& o) { BuildGachaItem(o, a); }, &root);
    menu.gachaItemTemplate = itemTemplate.GetComponent<game::GachaItem>();
    menu.gachaItemHolder = &content;

    // The spin, with its price; dimmed under a dark layer while it cannot be bought.
    auto& spin =
        Button(scene, root, "SpinButton", "", TOP, {0.0f, 1650.0f}, {1000.0f, 160.0f}, palette::ACCENT);
    GameObject& spinCaption =
        Box(scene, spin.gameObject(), "Caption", {0.0f, 0.5f}, {70.0f, 0.0f}, {480.0f, 160.0f}, {0.0f, 0.5f});
    Lifted(LocalizedText(scene, spinCaption, "Spin", 64, Color::White(), engine::TextAlignH::Left));
    GameObject& price =
        Box(scene, spin.gameObject(), "Price", {1.0f, 0.5f}, {-190.0f, 0.0f}, {300.0f, 104.0f});
    Card(price, Color(1.0f, 1.0f, 1.0f, 0.95f), 52.0f).raycastTarget = false;
    Emoji(scene, price, "Coin", "🪙", {0.0f, 0.5f}, {52.0f, 0.0f}, {64.0f, 64.0f});
    GameObject& priceText =
        Box(scene, price, "PriceText", {0.0f, 0.5f}, {96.0f, 0.0f}, {190.0f, 100.0f}, {0.0f, 0.5f});
    menu.gachaGoldText = &Bold(Text(scene, priceText, "", 46, palette::ACCENT, engine::TextAlignH::Left));
    GameObject& overlay = Fill(scene, spin.gameObject(), "SpinBlackOverlay");
    Card(overlay, Color(0.1f, 0.08f, 0.12f, 0.5f), 76.0f);
    menu.spinGachaButton = &spin;
    menu.spinGachaButtonBlackOverlay = &overlay;
    spin.onClick.AddListener([&menu] { menu.OnSpinGachaClick(); });

    // The video reward.
    auto& video =
        Button(scene, root, "VideoButton", "", TOP, {0.0f, 1830.0f}, {1000.0f, BUTTON_HEIGHT}, palette::SKY);
    Emoji(scene, video.gameObject(), "Clapper", "🎬", {0.0f, 0.5f}, {90.0f, 0.0f}, {80.0f, 80.0f});
    GameObject& videoCaption = Box(scene, video.gameObject(), "Caption", {0.0f, 0.5f}, {150.0f, 0.0f},
                                   {560.0f, BUTTON_HEIGHT}, {0.0f, 0.5f});
    Lifted(LocalizedText(scene, videoCaption, "Watch a video for gold", 42, Color::White(),
                         engine::TextAlignH::Left));
    GameObject& reward =
        Box(scene, video.gameObject(), "Reward", {1.0f, 0.5f}, {-150.0f, 0.0f}, {240.0f, 100.0f});
    menu.gachaVideoGoldText = &Lifted(Text(scene, reward, "", 50, Color::White()));
    GameObject& loading = Fill(scene, video.gameObject(), "VideoLoading");
    Card(loading, palette::SKY, BUTTON_HEIGHT * 0.48f).raycastTarget = false;
    Lifted(LocalizedText(scene, loading, "Loading video...", 44, Color::White()));
    auto& ads = video.gameObject().AddComponent<game::VideoAdsButton>();
    ads.loadingText = &loading;
    video.onClick.AddListener([&ads] { ads.ShowAds(); });
    menu.videoAdsButton = &ads;
    menu.videoButton = &video;

    menu.oddsPanel = &BuildOddsPanel(scene, root, a);

    // The reveal over the preview: the won item large on a burst, "New!" or the duplicate's gold back.
    GameObject& reveal = Box(scene, root, "Reveal", TOP, {0.0f, 280.0f}, {1000.0f, 520.0f}, TOP);
    Card(reveal, Color(1.0f, 0.97f, 0.88f, 0.97f), 52.0f).raycastTarget = false;
    GameObject& burst = Box(scene, reveal, "Burst", CENTRE, {0.0f, -20.0f}, {400.0f, 400.0f});
    burst.AddComponent<UiImage>(Color(1.0f, 0.84f, 0.3f, 0.55f), engine::UiShape::Circle).raycastTarget =
        false;
    Emoji(scene, reveal, "Sparkles", "✨", CENTRE, {150.0f, -150.0f}, {110.0f, 110.0f});
    Emoji(scene, reveal, "Sparkles2", "✨", CENTRE, {-160.0f, 110.0f}, {80.0f, 80.0f});
    GameObject& won = Box(scene, reveal, "WonItem", CENTRE, {0.0f, -20.0f}, {300.0f, 300.0f});
    auto& wonImage = won.AddComponent<UiImage>();
    wonImage.preserveAspect = true;
    wonImage.raycastTarget = false;
    GameObject& isNew = Box(scene, reveal, "New", {0.5f, 1.0f}, {0.0f, -60.0f}, {360.0f, 90.0f});
    Card(isNew, palette::ACCENT, 45.0f).raycastTarget = false;
    Lifted(LocalizedText(scene, isNew, "New!", 56, Color::White()));
    GameObject& refund = Box(scene, reveal, "Refund", {0.5f, 1.0f}, {0.0f, -60.0f}, {900.0f, 90.0f});
    menu.revealRefundText = &Bold(CodeText(scene, refund, "", 44, palette::ACCENT));
    menu.revealPanel = &reveal;
    menu.revealImage = &wonImage;
    menu.revealNew = &isNew;
    reveal.SetActive(false);
    return menu;
}

}  // namespace

void BuildScreenMenus(MenuContext& context) {
    BuildLevelMenu(context);
    BuildGachaMenu(context);
    // Settings last: it sits above whichever screen opened it.
    BuildSettingsMenu(context);
}

}  // namespace app::menus

/*
 * Builds the settings screen: a panel with on/off rows for sound, music and vibration, a language
 * row with its dropdown, and a close button. SettingsRow lays out a row's icon and caption, and
 * Switch then adds the toggle to it, so the row has to exist first. The widgets are made before
 * the game::SettingsMenu component because its wiring takes references to the dropdown and the
 * toggles. Listeners come last, since they forward clicks and value changes to that component.
 */
#include "app/menus/Screens.h"

#include <string>

#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/framework/ImageLoader.h"
#include "game/menus/LocaleImage.h"
#include "game/menus/MenuText.h"
#include "game/menus/SettingsMenu.h"
#include "game/menus/ToggleImageButton.h"

namespace app::menus {

using engine::Color;
using engine::GameObject;
using engine::UiImage;
using engine::UiText;

namespace {

const Color TRACK_OFF = Color::FromBytes(214, 218, 230);

// What the caller needs from a switch: the toggle goes into the menu's wiring, and the button gets
// its click listener once the menu exists. Both refer to components on the switch's own object.
struct Switched {
    game::ToggleImageButton& toggle;
    engine::UiButton& button;
};

// The switch at the right of a row; the row's own icon and `offEmoji` beside it show the state too (a speaker
// or a muted one, and so on).
Switched Switch(engine::Scene& scene, GameObject& row, const char* name, const char* offEmoji) {
    GameObject& o = Box(scene, row, name, {1.0f, 0.5f}, {-110.0f, 0.0f}, {200.0f, 112.0f});
    // Invisible, but it is the surface that takes the taps: the track and knob images turn
    // raycastTarget off, so a tap on them lands here and reaches the button.
    auto& hit = o.AddComponent<UiImage>(Color::Clear());
    auto& button = o.AddComponent<engine::UiButton>();
    button.targetGraphic = &hit;
    GameObject* icons[2] = {};
    // Builds one complete picture of the switch per state, stacked in the same box. Slot 0 of
    // icons is on and slot 1 is off, and both are filled before the wiring below dereferences
    // them.
    for (const bool on : {true, false}) {
        GameObject& icon = Fill(scene, o, on ? "On" : "Off");
        Card(icon, on ? palette::FRESH : TRACK_OFF, 56.0f).raycastTarget = false;
        // The knob's centre is 56 in from the right edge when on and from the left edge when off.
        // At 88 across in a 200 by 112 track, that leaves 56 - 44 = 12 at the outer end and (112 -
        // 88) / 2 = 12 above and below.
        GameObject& knob =
            Box(scene, icon, "Knob", {on ? 1.0f : 0.0f, 0.5f}, {on ? -56.0f : 56.0f, 0.0f}, {88.0f, 88.0f});
        knob.AddComponent<UiImage>(Color::White(), engine::UiShape::Circle).raycastTarget = false;
        icons[on ? 0 : 1] = &icon;
    }
    // Same anchor, offset and size as the "Icon" emoji in SettingsRow, so the two badges share one
    // spot; move one and the other has to follow.
    GameObject& offBadge =
        Emoji(scene, row, "IconOff", offEmoji, {0.0f, 0.5f}, {80.0f, 0.0f}, {84.0f, 84.0f}).gameObject();
    // The on badge is looked up by name, so this depends on SettingsRow having called its emoji
    // "Icon".
    auto& toggle = o.AddComponent<game::ToggleImageButton>(game::ToggleImageButton::Wiring{
        .onIcon = *icons[0],
        .offIcon = *icons[1],
        .onBadge = row.Find("Icon"),
        .offBadge = &offBadge,
    });
    return {toggle, button};
}

// `y` is the row's top edge, measured down from the panel's top. Rows are 150 high and placed 180
// apart, which leaves gaps of 30. The caption box ends at 150 + 420 = 570, short of the switch,
// which starts at 820 - 210 = 610.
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

}  // namespace

void BuildSettingsMenu(MenuContext& context) {
    engine::Scene& scene = context.scene;
    SharedAssets& a = context.assets;
    GameObject& root = MenuObject(context, a.settingsMenuID);

    Scrim(scene, root);
    GameObject& panel = Box(scene, root, "Panel", CENTRE, {}, {920.0f, 1420.0f});
    Card(panel, palette::CARD, 60.0f);
    Emoji(scene, panel, "Icon", "⚙️", TOP, {0.0f, 110.0f}, {120.0f, 120.0f});
    GameObject& title = Box(scene, panel, "Title", TOP, {0.0f, 190.0f}, {820.0f, 110.0f}, TOP);
    Bold(LocalizedText(scene, title, "Settings", 72));

    GameObject& sound = SettingsRow(scene, panel, "SoundRow", "🔊", "Sound", 340.0f);
    const Switched sfx = Switch(scene, sound, "SoundToggle", "🔇");
    GameObject& music = SettingsRow(scene, panel, "MusicRow", "🎵", "Music", 520.0f);
    const Switched bgm = Switch(scene, music, "MusicToggle", "🔕");

    GameObject& vibration = SettingsRow(scene, panel, "VibrationRow", "📳", "Vibration", 700.0f);
    const Switched vibrate = Switch(scene, vibration, "VibrationToggle", "📴");

    GameObject& language = SettingsRow(scene, panel, "LanguageRow", "🌐", "Language", 880.0f);
    auto& flag = Emoji(scene, language, "LanguageFlag", "🇬🇧", {1.0f, 0.5f}, {-80.0f, 0.0f}, {84.0f, 84.0f});
    auto& localeImage = flag.gameObject().AddComponent<game::LocaleImage>(flag);
    localeImage.enSprite = game::ImageLoader::LoadSprite("emoji/🇬🇧");
    localeImage.zhTWSprite = game::ImageLoader::LoadSprite("emoji/🇹🇼");
    localeImage.zhCNSprite = game::ImageLoader::LoadSprite("emoji/🇨🇳");

    GameObject& dd = Box(scene, panel, "LanguageDropdown", TOP, {0.0f, 1050.0f}, {820.0f, 150.0f}, TOP);
    Card(dd, palette::CARD, 40.0f);
    // The outline is two stacked cards: one in the FIELD colour filling the box and one in the
    // CARD colour inset by 6, leaving a thin rim. The caption and arrow are added later and so
    // draw over both.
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
    // The order here gives the index that reaches OnLocaleButtonValueChanged: 0 is English, 1
    // Traditional Chinese, 2 Simplified Chinese. Reordering the list changes what a choice means
    // to the menu.
    for (const char* key : {"English", "Traditional Chinese", "Simplified Chinese"})
        dropdown.AddOption(game::MenuText::Localize(key));
    dropdown.SetValueWithoutNotify(0);

    auto& close = Button(scene, panel, "SettingsCloseButton", "Close", TOP, {0.0f, 1325.0f},
                         {820.0f, BUTTON_HEIGHT}, palette::ACCENT);
    CloseOnClick(close, a, a.settingsMenuID);

    auto& menu = AddMenu<game::SettingsMenu>(context, root, a.settingsMenuID, {},
                                             game::SettingsMenu::Wiring{
                                                 .playerPrefSO = a.playerPrefSO,
                                                 .updateLocaleEvent = a.updateLocaleEvent,
                                                 .updateSfxVolumeEvent = a.updateSfxVolumeEvent,
                                                 .updateBgmVolumeEvent = a.updateBgmVolumeEvent,
                                                 .languageDropdown = dropdown,
                                                 .toggleSfxButton = sfx.toggle,
                                                 .toggleBgmButton = bgm.toggle,
                                                 .toggleVibrationButton = vibrate.toggle,
                                             });
    // The menu is a component on root, so the captured reference stays good after this function
    // returns.
    sfx.button.onClick.AddListener([&menu] { menu.OnToggleSfxClick(); });
    bgm.button.onClick.AddListener([&menu] { menu.OnToggleBgmClick(); });
    vibrate.button.onClick.AddListener([&menu] { menu.OnToggleVibrationClick(); });
    dropdown.onValueChanged.AddListener([&menu](int val) { menu.OnLocaleButtonValueChanged(val); });
}

}  // namespace app::menus

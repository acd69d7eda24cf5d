/*
 * Builds the dialog for choosing between Normal and Extreme mode. Each mode has a button with a
 * check mark and a line of description, and a lock card with a button of its own covers the
 * Extreme half. Both marks, the lock and its text go to the menu component, which is left to
 * decide what is visible. The click handlers come last, because they capture that component.
 */
#include "app/menus/Screens.h"

#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/menus/GameModeMenu.h"

namespace app::menus {

using engine::Color;
using engine::GameObject;
using engine::TextAlignH;

// The locked Extreme card, in the dark purple of the locked Extreme switch in level select.
const Color LOCKED_CARD = Color::FromBytes(70, 52, 92);

void BuildGameModeMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    GameObject& root = MenuObject(c, a.gameModeMenuID);
    engine::Scene& s = c.scene;
    Scrim(c.scene, root);

    GameObject& panel = Dialog(s, root, {0, 0}, {940, 1120});
    Bold(LocalizedTextAt(s, panel, "Title", "Choose Mode", TOP, {0, 110}, {860, 110}, 68), palette::INK);

    engine::UiButton& normal =
        Button(s, panel, "NormalModeButton", "Normal Mode", TOP, {0, 300}, {780, 170}, palette::FRESH);
    // Both marks are built visible; nothing here picks the selected one.
    GameObject& normalModeSelected =
        Emoji(s, normal.gameObject(), "Selected", "✅", {0, 0.5f}, {80, 0}, 76).gameObject();
    LocalizedTextAt(s, panel, "NormalModeDescription", "Normal Mode Description", TOP, {0, 430}, {780, 80},
                    38, palette::MUTED);

    engine::UiButton& extreme =
        Button(s, panel, "ExtremeModeButton", "Extreme Mode", TOP, {0, 600}, {780, 170}, palette::EXTREME);
    GameObject& extremeModeSelected =
        Emoji(s, extreme.gameObject(), "Selected", "✅", {0, 0.5f}, {80, 0}, 76).gameObject();
    LocalizedTextAt(s, panel, "ExtremeModeDescription", "Extreme Mode Description", TOP, {0, 730}, {780, 80},
                    38, palette::MUTED);

    // The locked card lies over the Extreme button and its line, opaque, and takes their taps: a tap says
    // what opens it.
    GameObject& lock = Box(s, panel, "ExtremeModeLock", TOP, {0, 655}, {820, 300});
    Card(lock, LOCKED_CARD, 44);
    Emoji(s, lock, "Padlock", "🔒", {0, 0.5f}, {100, 0}, 110);
    Bold(LocalizedTextAt(s, lock, "LockTitle", "Extreme Mode", {0, 0}, {190, 40}, {590, 90}, 52,
                         Color::White(), TextAlignH::Left),
         Color::White());
    // With the pivot in the top left corner, {190, 40} is where the text starts, clear of the
    // padlock. Around a centre pivot, a text 590 wide would begin at -105, outside the card. The
    // lookup is dereferenced unchecked, so the name must match the one given above.
    engine::UiRect::Of(*lock.Find("LockTitle")).pivot = {0, 0};
    engine::UiText& lockText = TextAt(s, lock, "LockText", "", {0, 0}, {190, 135}, {590, 130}, 38,
                                      Color(1, 1, 1, 0.88f), TextAlignH::Left);
    // The text now fills 135 to 265, below the title, which ends at 130, and inside the card's
    // 300.
    engine::UiRect::Of(*lock.Find("LockText")).pivot = {0, 0};
    engine::UiButton& lockButton = lock.AddComponent<engine::UiButton>();

    engine::UiButton& close =
        Button(s, panel, "GameModeCloseButton", "Close", TOP, {0, 980}, {560, 150}, palette::SKY);

    auto& menu = AddMenu<game::GameModeMenu>(c, root, a.gameModeMenuID, {},
                                             game::GameModeMenu::Wiring{
                                                 .gameStateSO = a.gameStateSO,
                                                 .gameModeChangeEvent = a.gameModeChangeEvent,
                                                 .playerPrefSO = a.playerPrefSO,
                                                 .openMenuWithDataEvent = a.openMenuWithDataEvent,
                                                 .messageMenuID = a.messageMenuID,
                                                 .extremeModeButton = extreme,
                                                 .extremeModeLock = lock,
                                                 .extremeModeLockText = lockText,
                                                 .normalModeSelected = normalModeSelected,
                                                 .extremeModeSelected = extremeModeSelected,
                                             });
    // The mode is applied before the menu closes; the close button skips the first step and so
    // leaves the mode as it was.
    normal.onClick.AddListener([&menu] {
        menu.NormalMode();
        menu.CloseMenu();
    });
    extreme.onClick.AddListener([&menu] {
        menu.ExtremeMode();
        menu.CloseMenu();
    });
    // This handler does not close the menu, so the player can still choose Normal after tapping
    // the lock.
    lockButton.onClick.AddListener([&menu] { menu.OnExtremeModeLockClick(); });
    close.onClick.AddListener([&menu] { menu.CloseMenu(); });
}

}  // namespace app::menus

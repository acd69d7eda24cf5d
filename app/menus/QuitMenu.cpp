/*
 * Builds the quit confirmation: cancel closes the dialog, while quit is passed to the menu
 * component, which holds the quit event. The component exists before its widgets, so the listeners
 * can capture it directly.
 */
#include "app/menus/Screens.h"

#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/menus/PauseMenu.h"

namespace app::menus {

using engine::GameObject;

void BuildQuitMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::QuitMenu>(c, a.quitMenuID, {},
                                          game::QuitMenu::Wiring{
                                              .quitGameEvent = a.quitGameEvent,
                                          });
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    Scrim(c.scene, root);

    GameObject& panel = Dialog(s, root, {0, 0}, {860, 640});
    Emoji(s, panel, "Icon", "👋", TOP, {0, 40}, 130);
    Bold(LocalizedTextAt(s, panel, "Title", "Quit?", TOP, {0, 200}, {780, 110}, 64), palette::INK);
    // The two buttons sit 185 either side of the middle: their centres are 370 apart and they are
    // 330 wide, which leaves a 40 px gap.
    Button(s, panel, "QuitCancelButton", "Cancel", TOP, {-185, 420}, {330, 150}, palette::SKY)
        .onClick.AddListener([&menu] { menu.CloseMenu(); });
    Button(s, panel, "QuitButton", "Quit", TOP, {185, 420}, {330, 150}, palette::ACCENT)
        .onClick.AddListener([&menu] { menu.OnQuitClick(); });
}

}  // namespace app::menus

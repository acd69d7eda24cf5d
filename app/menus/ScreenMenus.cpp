#include "app/menus/ScreenMenus.h"

#include "app/menus/Screens.h"

namespace app::menus {

void BuildScreenMenus(MenuContext& context) {
    BuildLevelMenu(context);
    BuildGachaMenu(context);
    // Settings last: it sits above whichever screen opened it.
    BuildSettingsMenu(context);
    // Over all of them, in the canvas's overlay.
    BuildTurnPhoneNotice(context);
}

}  // namespace app::menus

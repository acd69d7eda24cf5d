#pragma once

namespace app::menus {

struct MenuContext;

/// Level select, the gacha and settings, in the manager's order (each built in its own file, see Screens.h).
void BuildScreenMenus(MenuContext& context);

}  // namespace app::menus

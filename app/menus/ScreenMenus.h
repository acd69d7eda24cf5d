#pragma once

namespace app::menus {

struct MenuContext;

/// Level select, settings and the gacha: builds the three screens under the canvas, wires them to the shared
/// assets and adds them to the menu manager's list.
void BuildScreenMenus(MenuContext& context);

}  // namespace app::menus

#pragma once

namespace app::menus {

struct MenuContext;

/// The screens of a round and its surroundings: start menu, mode choice, HUD, tutorial, game over, level
/// complete, review prompt, message box and input blocker. Builds them under the canvas, wires their fields
/// and listeners to the shared assets, and adds them to the manager's list.
void BuildRoundMenus(MenuContext& context);

}  // namespace app::menus

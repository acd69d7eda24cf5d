#pragma once

namespace app::menus {

struct MenuContext;

/// The screens of a round and its surroundings, in the manager's order: start menu, mode choice, HUD,
/// tutorial, game over, level complete, review prompt, pause, quit, message box and input blocker (each built
/// in its own file, see Screens.h).
void BuildRoundMenus(MenuContext& context);

}  // namespace app::menus

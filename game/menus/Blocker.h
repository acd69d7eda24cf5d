#pragma once

#include "game/menus/Menu.h"

namespace game {

/// The input blocker shown while a foreground request runs: an overlay that takes the taps meant for the
/// menus beneath. Its look is layout; its behaviour is the plain menu's.
class Blocker : public Menu {
  public:
    using Menu::Menu;
};

}  // namespace game

#pragma once

#include "game/menus/Menu.h"

namespace game {

class GameEvent;

/// The shared assets and channels the TutorialMenu works with, given when it is added (its widgets are its
/// builder's).
struct TutorialMenuWiring {
    GameEvent& startCountdownEvent;
};

/// How to play, shown over the HUD at the start of every round. Dismissing it starts the countdown.
class TutorialMenu : public Menu, public TutorialMenuWiring {
  public:
    using Wiring = TutorialMenuWiring;
    TutorialMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    /// Closes the overlay (by its tap or the back key), then starts the HUD's countdown.
    void CloseMenu() override;
};

}  // namespace game

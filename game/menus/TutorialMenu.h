#pragma once

#include "game/menus/Menu.h"

namespace game {

class GameEvent;

/// How to play, shown over the HUD at the start of every round. Dismissing it starts the countdown.
class TutorialMenu : public Menu {
  public:
    GameEvent* startCountdownEvent = nullptr;

    /// Closes the overlay (by its tap or the back key), then starts the HUD's countdown.
    void CloseMenu() override;
};

}  // namespace game

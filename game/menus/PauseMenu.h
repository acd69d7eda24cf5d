#pragma once

#include "game/menus/Menu.h"

namespace game {

class GameEvent;
class StringVariable;

/// The shared assets and channels the PauseMenu works with, given when it is added (its widgets are its
/// builder's).
struct PauseMenuWiring {
    GameEvent& startCountdownEvent;
    GameEvent& gamePendingEvent;
    StringVariable& settingsMenuID;
};

/// The round on hold: Resume counts 3-2-1 down and play goes on with the same sequence and score; Settings
/// opens above it; Home ends the round without paying anything and goes back to the start menu. The back key
/// resumes. Whoever pauses has already stopped the round (pauseGameEvent) before this menu opens.
class PauseMenu : public Menu, public PauseMenuWiring {
  public:
    using Wiring = PauseMenuWiring;
    PauseMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    /// Closing is resuming: the countdown starts again.
    void CloseMenu() override;
    void OnSettingsClick();
    /// Leaves the round for the start menu.
    void OnHomeClick();
};

/// The shared assets and channels the QuitMenu works with, given when it is added (its widgets are its
/// builder's).
struct QuitMenuWiring {
    GameEvent& quitGameEvent;
};

/// "Quit?" over the start menu, reached with the back key: Quit asks the platform to close the game (a
/// browser tab cannot be closed by its page, so there the page goes back to the one before the game), and so
/// does a second back key, as on a phone; Cancel closes the dialog.
class QuitMenu : public Menu, public QuitMenuWiring {
  public:
    using Wiring = QuitMenuWiring;
    QuitMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    void OnQuitClick();
    bool OnBackKey() override {
        OnQuitClick();
        return true;
    }
};

}  // namespace game

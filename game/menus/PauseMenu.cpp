/*
 * Turns the pause and quit dialogs' buttons into menu changes and game events.
 */
#include "game/menus/PauseMenu.h"

#include "game/framework/GameEvent.h"
#include "game/framework/StringVariable.h"

namespace game {

void PauseMenu::CloseMenu() {
    Menu::CloseMenu();
    startCountdownEvent.Raise();
}

void PauseMenu::OnSettingsClick() {
    OpenAnotherMenu(settingsMenuID);
}

void PauseMenu::OnHomeClick() {
    // Calls the base version on purpose: this class's own CloseMenu would start the countdown and
    // resume the round.
    Menu::CloseMenu();
    gamePendingEvent.Raise();
}

void QuitMenu::OnQuitClick() {
    CloseMenu();
    quitGameEvent.Raise();
}

}  // namespace game

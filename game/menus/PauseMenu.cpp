#include "game/menus/PauseMenu.h"

#include "game/framework/GameEvent.h"
#include "game/framework/StringVariable.h"

namespace game {

void PauseMenu::CloseMenu() {
    Menu::CloseMenu();
    if (startCountdownEvent) startCountdownEvent->Raise();
}

void PauseMenu::OnSettingsClick() {
    OpenAnotherMenu(settingsMenuID);
}

void PauseMenu::OnHomeClick() {
    Menu::CloseMenu();
    if (gamePendingEvent) gamePendingEvent->Raise();
}

void QuitMenu::OnQuitClick() {
    CloseMenu();
    if (quitGameEvent) quitGameEvent->Raise();
}

}  // namespace game

#include "game/menus/TutorialMenu.h"

#include "game/framework/GameEvent.h"

namespace game {

void TutorialMenu::CloseMenu() {
    Menu::CloseMenu();
    if (startCountdownEvent) startCountdownEvent->Raise();
}

}  // namespace game

/*
 * Dismisses the tutorial, then raises the event that starts the countdown.
 */
#include "game/menus/TutorialMenu.h"

#include "game/framework/GameEvent.h"

namespace game {

void TutorialMenu::CloseMenu() {
    Menu::CloseMenu();
    startCountdownEvent.Raise();
}

}  // namespace game

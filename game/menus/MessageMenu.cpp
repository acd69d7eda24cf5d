/*
 * Fills the message box on opening: the base menu opens first, then the text is set, and
 * `canClose` drives both ways out, the close button and the back key.
 */
#include "game/menus/MessageMenu.h"

#include "engine/GameObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/menus/MenuText.h"

namespace game {

void MessageMenu::OpenMenu(const std::string& message, bool canClose) {
    OpenMenu();
    MenuText::Show(messageText, message);
    closeButton.gameObject().SetActive(canClose);
    canCloseWithAndroidBackButton = canClose;
}

}  // namespace game

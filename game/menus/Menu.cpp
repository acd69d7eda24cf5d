/*
 * Gives screens their shared open and close steps by switching their scene object on and off. Both
 * longer OpenMenu forms end in the virtual OpenMenu(), so a screen that overrides just that one
 * gets its behaviour from all three.
 */
#include "game/menus/Menu.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringVariable.h"

namespace game {

const std::string& Menu::ID() const {
    return id.Value;
}

void Menu::Init() {
    if (id.Value.empty()) engine::Log::Error("Menu ID not set: " + gameObject().name);
    isInit = true;
}

void Menu::OpenMenu() {
    gameObject().SetActive(true);
}

void Menu::OpenMenu(const std::string&) {
    OpenMenu();
}

void Menu::OpenMenu(const std::string&, bool) {
    OpenMenu();
}

void Menu::CloseMenu() {
    onCloseMenuEvent.Raise(ID());
    gameObject().SetActive(false);
}

void Menu::OpenAnotherMenu(StringVariable& anotherMenuID) {
    openMenuEvent.Raise(anotherMenuID.Value);
}

}  // namespace game

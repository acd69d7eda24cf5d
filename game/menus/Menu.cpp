#include "game/menus/Menu.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringVariable.h"

namespace game {

std::string Menu::ID() const {
    return id ? id->Value : std::string();
}

void Menu::Init() {
    if (!id || id->Value.empty()) engine::Log::Error("Menu ID not set: " + gameObject().name);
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
    if (onCloseMenuEvent) onCloseMenuEvent->Raise(ID());
    gameObject().SetActive(false);
}

void Menu::OpenAnotherMenu(StringVariable* anotherMenuID) {
    if (openMenuEvent && anotherMenuID) openMenuEvent->Raise(anotherMenuID->Value);
}

}  // namespace game

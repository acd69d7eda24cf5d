#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace game {

class AudioSOGameEvent;
class Menu;

/// The channel the menu manager plays its sounds on, given when it is added.
struct MenuManagerWiring {
    AudioSOGameEvent& playSfxEvent;
};

/// Knows every menu of the scene, opens and closes them by identifier, keeps the stack of open menus (the
/// last opened is on top and drawn above the others), requests their sounds, and closes the top menu on the
/// back key. Its operations are bound to the menu channels; nobody calls it directly.
class MenuManager : public engine::Component, public MenuManagerWiring {
  public:
    using Wiring = MenuManagerWiring;
    explicit MenuManager(const Wiring& wiring) : Wiring(wiring) {}

    // Every screen, added by the scene assembly.
    std::vector<Menu*> menus;

    /// Builds the identifier map and the empty stack, then hides and initialises every menu.
    void Init();
    void OpenMenu(const std::string& id);
    void OpenMenu(const std::string& id, const std::string& data);
    void OpenMenu(const std::string& id, const std::string& data, bool data2);
    /// Closes an open menu through its own CloseMenu, then requests its close sound.
    void CloseMenu(const std::string& id);
    /// Takes a menu that has closed off the stack.
    void OnCloseMenu(const std::string& id);
    /// The back key's action on the top menu.
    void CloseHighestMenu();
    /// Every menu, open or not, refreshes its texts.
    void UpdateLocalization();

    const std::vector<std::string>& openedMenus() const { return allOpenedMenus; }
    Menu* FindMenu(const std::string& id) const;

  protected:
    void Update(float deltaTime) override;

  private:
    Menu* PrepareToOpen(const std::string& id);

    std::vector<std::string> allOpenedMenus;
    std::map<std::string, Menu*> menuDict;
};

}  // namespace game

#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace game {

class AudioSO;
class AudioSOGameEvent;
class Menu;

/// The channel the menu manager plays its sounds on, given when it is added.
struct MenuManagerWiring {
    AudioSOGameEvent& playSfxEvent;
    /// Played for every tap a control of the canvas answers; optional: taps are silent without it.
    AudioSO* tapAudioSO = nullptr;
};

/// Knows every menu of the scene, opens and closes them by identifier, keeps the stack of open menus (the
/// last opened is on top and drawn above the others), requests their sounds and the taps' sound, and closes
/// the top menu on the back key. Its operations are bound to the menu channels; nobody calls it directly.
class MenuManager : public engine::Component, public MenuManagerWiring {
  public:
    using Wiring = MenuManagerWiring;
    explicit MenuManager(const Wiring& wiring) : Wiring(wiring) {}

    // Every screen, added by the scene assembly.
    std::vector<Menu*> menus;

    /// Builds the identifier map and the empty stack, then hides and initialises every menu.
    void Init();
    void OpenMenu(std::string_view id);
    void OpenMenu(std::string_view id, const std::string& data);
    void OpenMenu(std::string_view id, const std::string& data, bool data2);
    /// Closes an open menu through its own CloseMenu, then requests its close sound.
    void CloseMenu(std::string_view id);
    /// Takes a menu that has closed off the stack.
    void OnCloseMenu(std::string_view id);
    /// The back key's action on the top menu.
    void CloseHighestMenu();
    /// The player is back from another app, or turned the phone sideways: only the top menu hears it, so a
    /// round in play goes on hold while a screen over it (the tutorial, Settings over the pause) stays as it
    /// was.
    void OnInterrupted();
    /// Every menu, open or not, refreshes its texts.
    void UpdateLocalization();

    /// The open menus' ids, the top one last; each is the menu's own id.
    const std::vector<std::string_view>& openedMenus() const { return allOpenedMenus; }
    Menu* FindMenu(std::string_view id) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float deltaTime) override;

  private:
    Menu* PrepareToOpen(std::string_view id);

    // Views of the menus' own ids, so opening and closing copies no text.
    std::vector<std::string_view> allOpenedMenus;
    std::map<std::string, Menu*, std::less<>> menuDict;
    // The canvas's click listener, while enabled.
    int tapListener_ = 0;
};

}  // namespace game

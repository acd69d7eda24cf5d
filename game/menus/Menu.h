#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

class AudioSO;
class StringGameEvent;
class StringVariable;

/// What every screen works with, given when it is added.
struct MenuWiring {
    StringVariable& id;
    StringGameEvent& onCloseMenuEvent;
    StringGameEvent& openMenuEvent;
    /// Optional: a screen without them opens and closes silently.
    AudioSO* openMenuAudioSO = nullptr;
    AudioSO* closeMenuAudioSO = nullptr;
    bool canCloseWithAndroidBackButton = false;
};

/// The base of every screen: a component on the screen's scene object under the canvas. A menu is open while
/// its object is active. Menus are opened and closed by identifier through the menu manager's channels.
class Menu : public engine::Component, public MenuWiring {
  public:
    explicit Menu(const MenuWiring& wiring) : MenuWiring(wiring) {}

    /// The identifier's current text.
    const std::string& ID() const;
    bool CanCloseWithAndroidBackButton() const { return canCloseWithAndroidBackButton; }
    bool IsInit() const { return isInit; }

    /// Checks the identifier; the manager calls it once when it builds its menus.
    virtual void Init();
    /// Shows the menu.
    virtual void OpenMenu();
    /// The data of the two longer forms is ignored unless a screen needs it.
    virtual void OpenMenu(const std::string& data);
    virtual void OpenMenu(const std::string& data, bool data2);
    /// Announces the close on onCloseMenuEvent, then hides the menu.
    virtual void CloseMenu();
    /// Refreshes the menu's localized texts; nothing by default.
    virtual void UpdateLocalization() {}
    /// The back key while this menu is on top. A screen with an action of its own (the HUD pauses, the start
    /// menu asks whether to quit) does it and returns true; false leaves the key to the menu manager.
    virtual bool OnBackKey() { return false; }
    /// The player was taken from the game while this menu was on top: they are back from another app (the
    /// window had lost focus or was minimised, the page was hidden), or turned the phone on its side. Nothing
    /// by default: the moment the player left is the moment they find.
    virtual void OnInterrupted() {}

    /// A button action: opens another menu above this one, which stays open beneath it.
    void OpenAnotherMenu(StringVariable& anotherMenuID);

  protected:
    bool isInit = false;
};

}  // namespace game

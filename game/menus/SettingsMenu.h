#pragma once

#include <string>
#include <vector>

#include "game/menus/Menu.h"

namespace engine {
class UiDropdown;
}

namespace game {

class GameEvent;
class PlayerPrefSO;
class ToggleImageButton;

/// What the SettingsMenu works with (shared assets, channels and its widgets), given when it is added.
struct SettingsMenuWiring {
    PlayerPrefSO& playerPrefSO;
    GameEvent& updateLocaleEvent;
    GameEvent& updateSfxVolumeEvent;
    GameEvent& updateBgmVolumeEvent;
    engine::UiDropdown& languageDropdown;
    ToggleImageButton& toggleSfxButton;
    ToggleImageButton& toggleBgmButton;
    ToggleImageButton& toggleVibrationButton;
};

/// Settings: the language dropdown and the sound-effect and music switches. The volumes and the language
/// live in the profile store and the localization service; this screen keeps nothing of its own.
class SettingsMenu : public Menu, public SettingsMenuWiring {
  public:
    using Wiring = SettingsMenuWiring;
    SettingsMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    /// The dropdown's entries, in order: English, Traditional Chinese, Simplified Chinese.
    std::vector<std::string> languageList{"EN", "ZH_TW", "ZH_CN"};

    void Init() override;
    void OpenMenu() override;
    using Menu::OpenMenu;
    /// Selects the dropdown entry of the current language (nothing for a code not in the list).
    void UpdateLocaleButton();
    /// The dropdown's choice: switches the language, stores it and has every menu re-localize.
    void OnLocaleButtonValueChanged(int val);
    /// The switches only ever store 1 (on) or 0 (off).
    void OnToggleSfxClick();
    void OnToggleBgmClick();
    void OnToggleVibrationClick();
    void UpdateLocalization() override;
};

}  // namespace game

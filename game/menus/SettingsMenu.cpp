/*
 * Connects the settings widgets to the profile and the localization service. Values flow from the
 * profile to the switches on Init and on each opening; a click writes the profile first, then
 * redraws the switch from it. Language and volume changes end in an event, raised once the new
 * value is stored, so listeners can read it.
 */
#include "game/menus/SettingsMenu.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/UiDropdown.h"
#include "game/framework/GameEvent.h"
#include "game/menus/LocaleImage.h"
#include "game/menus/LocaleText.h"
#include "game/menus/ToggleImageButton.h"
#include "game/menus/localization/LocalizationService.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void SettingsMenu::Init() {
    Menu::Init();
    UpdateLocaleButton();
    // A switch is on only at exactly full volume: a stored 0.5 shows as off, and the next click
    // stores 1.
    toggleSfxButton.SetIsOn(playerPrefSO.SfxVolume() == 1.0f);
    toggleBgmButton.SetIsOn(playerPrefSO.BgmVolume() == 1.0f);
    toggleVibrationButton.SetIsOn(playerPrefSO.Vibration());
}

void SettingsMenu::OpenMenu() {
    Menu::OpenMenu();
    // The profile may have been loaded after Init.
    toggleSfxButton.SetIsOn(playerPrefSO.SfxVolume() == 1.0f);
    toggleBgmButton.SetIsOn(playerPrefSO.BgmVolume() == 1.0f);
    toggleVibrationButton.SetIsOn(playerPrefSO.Vibration());
}

void SettingsMenu::UpdateLocaleButton() {
    const auto* service = Localization::LocalizationService::Instance();
    if (!service) return;
    // The dropdown index is the code's position in languageList, so "ZH_CN" selects entry 2.
    // Reordering the list means reordering the dropdown's entries too.
    const auto it = std::find(languageList.begin(), languageList.end(), service->Localization());
    if (it != languageList.end())
        languageDropdown.SetValueWithoutNotify(static_cast<int>(it - languageList.begin()));
}

void SettingsMenu::OnLocaleButtonValueChanged(int val) {
    // The sign is tested before the index is cast to an unsigned type. With three entries, 3 or -1
    // is logged and changes nothing.
    if (val < 0 || val >= static_cast<int>(languageList.size())) {
        engine::Log::Error("Unknown language entry: " + std::to_string(val));
        return;
    }
    const std::string& code = languageList[static_cast<std::size_t>(val)];
    // Without a service the choice is still kept in the profile.
    if (auto* service = Localization::LocalizationService::Instance()) service->SetLocalization(code);
    playerPrefSO.SetLanguage(code);
    updateLocaleEvent.Raise();
}

void SettingsMenu::OnToggleSfxClick() {
    playerPrefSO.SetSfxVolume(playerPrefSO.SfxVolume() == 1.0f ? 0.0f : 1.0f);
    toggleSfxButton.SetIsOn(playerPrefSO.SfxVolume() == 1.0f);
    updateSfxVolumeEvent.Raise();
}

void SettingsMenu::OnToggleBgmClick() {
    playerPrefSO.SetBgmVolume(playerPrefSO.BgmVolume() == 1.0f ? 0.0f : 1.0f);
    toggleBgmButton.SetIsOn(playerPrefSO.BgmVolume() == 1.0f);
    updateBgmVolumeEvent.Raise();
}

void SettingsMenu::OnToggleVibrationClick() {
    playerPrefSO.SetVibration(!playerPrefSO.Vibration());
    toggleVibrationButton.SetIsOn(playerPrefSO.Vibration());
}

void SettingsMenu::UpdateLocalization() {
    UpdateLocaleButton();
    std::vector<LocaleText*> labels;
    // Labels and images are gathered anew from the children on each call, so ones added since the
    // last language change are included.
    gameObject().GetComponentsInChildren(labels);
    for (LocaleText* label : labels)
        label->UpdateLocalization();
    std::vector<LocaleImage*> images;
    gameObject().GetComponentsInChildren(images);
    for (LocaleImage* image : images)
        image->UpdateLocalization();
}

}  // namespace game

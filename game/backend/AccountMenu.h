#pragma once

#include <string>

#include "engine/Routine.h"
#include "game/menus/Menu.h"
#include "game/profile/records/CountryCodeCollection.h"

namespace engine {
class GameObject;
class UiButton;
class UiDropdown;
class UiInputField;
class UiText;
}  // namespace engine

namespace Localization {
class UILocalization;
}

namespace game {

class GameEvent;
class GameStateSO;
class PlayerPrefSO;
class StringGameEvent;
class StringStringGameEvent;
class StringStringStringGameEvent;

/// What the AccountMenu works with (shared assets, channels and its widgets), given when it is added.
struct AccountMenuWiring {
    StringStringGameEvent& networkLoginEvent;
    StringGameEvent& networkSendPhonePinEvent;
    StringStringStringGameEvent& networkAuthEvent;
    GameStateSO& gameStateSO;
    PlayerPrefSO& playerPrefSO;
    engine::GameObject& loginUi;
    engine::UiDropdown& countryCodeDropdown;
    engine::UiInputField& mobileInput;
    engine::UiInputField& pinInput;
    engine::UiButton& loginButton;
    engine::UiButton& resendPinButton;
    engine::UiText& resendPinButtonText;
    /// The login view's introduction, and in its place the linked number when a linked profile has to log in
    /// again (its token expired or was refused); both optional.
    engine::GameObject* loginDescription = nullptr;
    engine::UiText* linkedIdentityText = nullptr;
    engine::GameObject& accountUi;
    engine::UiText& accountInformationText;
    /// The login button's caption: "Send OTP" until the PIN is asked for, then "Login".
    Localization::UILocalization& loginButtonCaption;
    /// Asks the backend client to delete the account, once the player has confirmed it; optional, as are the
    /// account view's button for it and the confirmation that button opens.
    GameEvent* networkDeleteAccountEvent = nullptr;
    engine::GameObject* deleteConfirmation = nullptr;
};

/// Links the game to a phone-number account. The login view takes a dialling code and a number, starts the
/// login (the server sends a PIN by SMS), then takes the PIN; the PIN may be requested again 60 seconds after
/// each one was sent. The account view, shown once the profile comes from the server, names the (masked)
/// number it is linked to. All network work is the backend client's: this menu raises its request channels
/// and answers its result channels. The PIN is only ever what the player types.
class AccountMenu : public Menu, public AccountMenuWiring {
  public:
    using Wiring = AccountMenuWiring;
    AccountMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    static constexpr const char* MOBILE_PLATFORM = "mobile";
    static constexpr int RESEND_PIN_WAIT_TIME = 60;
    /// The dialling code the login view preselects when the device names no region it knows, as an index into
    /// the sorted list.
    static constexpr int DEFAULT_COUNTRY_INDEX = 175;

    // The screen's own parts and settings, set by its builder.
    bool isShowingPinInput = false;
    bool isResendPinButtonTickActive = false;
    /// The country-code asset's text: a JSON array of entries.
    std::string countryCodes;
    CountryCodeCollection countryCodeCollection;
    /// The device's region ("SG"), as the platform reports it; the login view starts on its dialling code.
    /// Empty, or a region the list lacks: the login view starts on DEFAULT_COUNTRY_INDEX.
    std::string deviceRegion;

    /// Reads and sorts the dialling codes and fills the dropdown; once, when the manager registers the menu.
    void Init() override;
    /// Chooses the view from the profile and the token: the account view for a linked profile that can sync,
    /// else the login view (naming the linked number, if any), then shows the menu.
    void OpenMenu() override;
    using Menu::OpenMenu;
    void CloseMenu() override;
    /// The texts this menu composes itself follow a language change.
    void UpdateLocalization() override;

    void ShowAccountUi();
    /// Empties both inputs, preselects the device's (or the default) dialling code and hides the PIN input.
    void ShowLoginUi();
    /// Shows or hides the PIN input and the resend button; showing starts the resend wait.
    void ShowPinInput(bool isShow);
    /// Answers refreshPlayerInfoEvent while shown: the view follows the profile.
    void RefreshPlayerInfo();

    /// "<dial code>-<number>", the number without surrounding white space: the account's platform user id.
    std::string getPhoneNumber() const;

    /// "Delete account" asks first; only the confirmation sends the request. A deleted account leaves the
    /// game on its local profile, offline, and the screen on the login view.
    void OnDeleteAccountButtonClick();
    void OnConfirmDeleteAccount();
    void OnCancelDeleteAccount();

    void OnLoginButtonClick();
    void OnResendPinButtonClick();
    /// A login start or resend succeeded: the PIN input shows and the wait starts again.
    void OnNetworkSendPinSuccessEvent();
    /// Resend needs a number and no running wait; login needs a number and, once asked for, a PIN.
    void CheckInputsToEnableButtons();

    /// The resend wait: the caption counts 60 s down, then the resend button may be used.
    engine::Routine enableResendPinButtonTick();

  private:
    std::string ResendCaption() const;
    /// The dialling code the login view starts on: the device region's, else the default.
    int StartingCountryIndex() const;
    /// The profile belongs to a server account.
    bool IsLinked() const;
    /// "Linked to <masked number>", or the text for an account without a number.
    std::string LinkedDescription() const;

    engine::RoutineHandle resendTick_;
};

}  // namespace game

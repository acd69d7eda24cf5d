/*
 * Drives the phone-number login and the view of a linked account. Init has to run before the menu
 * opens, because opening preselects an entry of the sorted dialling codes. OpenMenu then shows one
 * of two views, and the login view works in two steps told apart by isShowingPinInput: the first
 * click asks for a PIN, the event for a sent PIN reveals its input, and the next click sends it.
 * The resend countdown and the button check share isResendPinButtonTickActive.
 */
#include "game/backend/AccountMenu.h"

#include <algorithm>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiText.h"
#include "game/framework/GameEvent.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringStringGameEvent.h"
#include "game/framework/StringStringStringGameEvent.h"
#include "game/menus/MenuText.h"
#include "game/menus/localization/UILocalization.h"
#include "game/profile/PlayerPrefSO.h"
#include "game/profile/records/RecordJson.h"

namespace game {

namespace {

// The result is a view into the caller's text and is valid only as long as that text. For "  91 "
// the first character kept is at 2 and the last at 3, so the length is 3 - 2 + 1 = 2; text of
// nothing but white space gives an empty view.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view SPACE = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(SPACE);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

std::string_view InputText(const engine::UiInputField& input) {
    return Trim(input.text());
}

}  // namespace

void AccountMenu::Init() {
    Menu::Init();
    auto parsed = ParseCountryCodeList(countryCodes);
    if (!parsed) engine::Log::Error("The country-code list cannot be read: " + parsed.error().message);
    // A list that cannot be read becomes an empty one: the dropdown gets no options and
    // getPhoneNumber leaves the dialling code empty.
    countryCodeCollection = parsed.value_or(CountryCodeCollection{});
    // Codes compare as text, so 1 < 1242 < 20; entries with the same code keep the asset's order.
    std::stable_sort(
        countryCodeCollection.array.begin(), countryCodeCollection.array.end(),
        [](const CountryCodeModel& a, const CountryCodeModel& b) { return a.dial_code < b.dial_code; });

    // Option index and array index must coincide, so the dropdown holds nothing else.
    countryCodeDropdown.ClearOptions();
    std::vector<std::string> captions;
    captions.reserve(countryCodeCollection.array.size());
    for (const CountryCodeModel& entry : countryCodeCollection.array)
        captions.push_back("+" + entry.dial_code);
    countryCodeDropdown.AddOptions(captions);
}

int AccountMenu::StartingCountryIndex() const {
    if (!deviceRegion.empty()) {
        // The first match wins. As the list is sorted by code, a region listed under several codes
        // starts on the one that comes first as text.
        const auto& entries = countryCodeCollection.array;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].code == deviceRegion) return static_cast<int>(i);
    }
    return DEFAULT_COUNTRY_INDEX;
}

bool AccountMenu::IsLinked() const {
    return playerPrefSO.userModel().id != 0;
}

void AccountMenu::OpenMenu() {
    // Without a valid token nothing syncs, so a linked profile is offered the login again.
    if (IsLinked() && playerPrefSO.IsAccessTokenValid())
        ShowAccountUi();
    else
        ShowLoginUi();
    Menu::OpenMenu();
}

void AccountMenu::CloseMenu() {
    Menu::CloseMenu();
    // Deactivation has ended the wait routine with the menu.
    isResendPinButtonTickActive = false;
    // ShowPinInput stops whatever routine this handle names, so a wait that ended with the menu
    // must not stay in it.
    resendTick_ = {};
}

void AccountMenu::UpdateLocalization() {
    if (accountUi.activeSelf()) ShowAccountUi();
    if (linkedIdentityText && linkedIdentityText->gameObject().activeSelf())
        MenuText::Show(linkedIdentityText, LinkedDescription());
    // A running countdown writes its own caption each second, from text it took at its start, so
    // the caption is left to it.
    if (!isResendPinButtonTickActive) MenuText::Show(resendPinButtonText, ResendCaption());
}

void AccountMenu::ShowAccountUi() {
    if (deleteConfirmation) deleteConfirmation->SetActive(false);
    accountUi.SetActive(true);
    loginUi.SetActive(false);
    MenuText::Show(accountInformationText, LinkedDescription());
}

std::string AccountMenu::LinkedDescription() const {
    const std::vector<UserIdentityModel>& identities = playerPrefSO.userModel().user_identities;
    // A server profile without a linked number still belongs to an account; say so without a number.
    if (identities.empty()) return MenuText::Localize("Account Linked Description");
    return MenuText::Filled("Account Link Up Description {0}", identities.front().masked_platform_user_id);
}

void AccountMenu::ShowLoginUi() {
    if (deleteConfirmation) deleteConfirmation->SetActive(false);
    accountUi.SetActive(false);
    loginUi.SetActive(true);
    mobileInput.SetText("");
    pinInput.SetText("");
    countryCodeDropdown.SetValue(StartingCountryIndex());
    const bool linked = IsLinked();
    if (loginDescription) loginDescription->SetActive(!linked);
    if (linkedIdentityText) {
        linkedIdentityText->gameObject().SetActive(linked);
        if (linked) MenuText::Show(linkedIdentityText, LinkedDescription());
    }
    // This clears isShowingPinInput before the check below, which would otherwise still ask for a
    // PIN. Hiding does not stop a resend wait that is running.
    ShowPinInput(false);
    CheckInputsToEnableButtons();
}

void AccountMenu::ShowPinInput(bool isShow) {
    isShowingPinInput = isShow;
    pinInput.gameObject().SetActive(isShow);
    resendPinButton.gameObject().SetActive(isShow);
    // One button serves both steps. OnLoginButtonClick branches on the same flag, so the caption
    // and the action agree.
    loginButtonCaption.Key = isShow ? "Login" : "Send OTP";
    loginButtonCaption.Localize();
    if (!isShow) return;
    // A new PIN restarts the wait; a second routine beside the first would free the button while the newer
    // PIN's countdown still shows.
    if (resendTick_) StopRoutine(resendTick_);
    resendTick_ = StartRoutine(enableResendPinButtonTick());
}

void AccountMenu::RefreshPlayerInfo() {
    OpenMenu();
}

// Code "65" with " 9123 " typed gives "65-9123". A dropdown index outside the list gives no code,
// hence "-9123".
std::string AccountMenu::getPhoneNumber() const {
    std::string dialCode;
    const int index = countryCodeDropdown.value();
    if (index >= 0 && static_cast<std::size_t>(index) < countryCodeCollection.array.size())
        dialCode = countryCodeCollection.array[static_cast<std::size_t>(index)].dial_code;
    return dialCode + "-" + std::string(InputText(mobileInput));
}

void AccountMenu::OnLoginButtonClick() {
    // The number is composed anew at each click from the dropdown and the input; nothing is
    // remembered from the first step.
    const std::string phone = getPhoneNumber();
    if (!isShowingPinInput) {
        networkLoginEvent.Raise(std::string(MOBILE_PLATFORM), phone);
    } else {
        // The PIN goes as typed: the server decides what a PIN may hold.
        networkAuthEvent.Raise(std::string(MOBILE_PLATFORM), phone, pinInput.text());
    }
}

void AccountMenu::OnDeleteAccountButtonClick() {
    if (deleteConfirmation) deleteConfirmation->SetActive(true);
}

void AccountMenu::OnConfirmDeleteAccount() {
    if (deleteConfirmation) deleteConfirmation->SetActive(false);
    if (networkDeleteAccountEvent) networkDeleteAccountEvent->Raise();
}

void AccountMenu::OnCancelDeleteAccount() {
    if (deleteConfirmation) deleteConfirmation->SetActive(false);
}

void AccountMenu::OnResendPinButtonClick() {
    // The wait does not restart here but on the event for a sent PIN, so a request that fails
    // leaves the button usable.
    networkSendPhonePinEvent.Raise(getPhoneNumber());
}

void AccountMenu::OnNetworkSendPinSuccessEvent() {
    ShowPinInput(true);
}

// The result is not kept up to date by itself: call this after a change to either input or to
// either flag. A PIN of blanks counts as none, although a PIN that is sent goes untrimmed.
void AccountMenu::CheckInputsToEnableButtons() {
    const bool hasNumber = !InputText(mobileInput).empty();
    const bool hasPin = !InputText(pinInput).empty();
    resendPinButton.SetInteractable(hasNumber && !isResendPinButtonTickActive);
    loginButton.SetInteractable(hasNumber && (!isShowingPinInput || hasPin));
}

std::string AccountMenu::ResendCaption() const {
    return MenuText::Localize("Resend OTP");
}

engine::Routine AccountMenu::enableResendPinButtonTick() {
    // Raised before the check so that the resend button is already off when the count starts.
    isResendPinButtonTickActive = true;
    CheckInputsToEnableButtons();
    const std::string text = ResendCaption();
    int counter = RESEND_PIN_WAIT_TIME;
    // The caption runs from 60s down to 1s, one real second each, and loses its number when the
    // counter reaches 0.
    while (counter > 0) {
        MenuText::Show(resendPinButtonText, text + " (" + std::to_string(counter) + "s)");
        co_await engine::WaitRealSeconds(1.0);
        --counter;
    }
    MenuText::Show(resendPinButtonText, text);
    // The flag has to fall before the last check, or the button would stay off. The handle is
    // cleared so that the next ShowPinInput does not try to stop a routine that has ended.
    isResendPinButtonTickActive = false;
    resendTick_ = {};
    CheckInputsToEnableButtons();
}

}  // namespace game

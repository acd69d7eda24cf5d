/*
 * Builds the account screen on one modal panel: a view for logging in by phone number, a view for
 * an account already linked, a shared close button, and a question that covers them all before a
 * deletion. Three helpers lay these out and hand back references to the widgets the logic needs.
 * BuildAccountMenu passes them to game::AccountMenu through its wiring, then binds taps and edits
 * to its methods. The widgets must exist before the menu, and the menu before the handlers that
 * capture it.
 */
#include "app/menus/Screens.h"

#include <string>

#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "app/menus/PanelRows.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SystemInfo.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiText.h"
#include "game/backend/AccountMenu.h"
#include "game/framework/ImageLoader.h"
#include "game/menus/localization/UILocalization.h"

namespace app::menus {

using namespace rows;

namespace {

constexpr const char* COUNTRY_CODES_FILE = "country_codes.json";

// Returns the file's text unparsed. A file that fails to load does not stop the build: the error
// is logged and an empty JSON array comes back, so the menu still gets well-formed text, only
// without entries.
std::string ReadCountryCodes(const engine::Resources& resources) {
    engine::Result<std::string> loaded = resources.LoadText(COUNTRY_CODES_FILE);
    if (!loaded) {
        engine::Log::Error(loaded.error().message + "; the account screen offers no dialling codes");
        return "[]";
    }
    // The result is a local about to end, so its text is moved out; returning *loaded alone would
    // copy the string.
    return std::move(*loaded);
}

// The key goes through LocalizedText, so it is a localisation key and not display text. Callers
// put the caption 60 above its field: at 330 with a height of 50 it ends at 380, leaving 10 before
// the field at 390.
engine::UiText& FieldCaption(engine::Scene& scene, engine::GameObject& parent, const std::string& key,
                             float x, float y, float w) {
    engine::GameObject& o = At(scene, parent, "Caption", x, y, w, 50.0f);
    return LocalizedText(scene, o, key, 34, palette::MUTED, engine::TextAlignH::Left);
}

// The login view's widgets.
struct LoginUi {
    // The members refer to objects and components in the scene, so this struct can go out of scope
    // when the build ends while the menu keeps using the widgets.
    engine::GameObject& view;
    engine::GameObject& description;
    engine::UiText& linkedIdentity;
    engine::UiDropdown& countryCode;
    engine::UiInputField& mobile;
    engine::UiInputField& pin;
    engine::UiButton& resend;
    engine::UiText& resendCaption;
    engine::UiButton& login;
};

// Rows stand at fixed heights, so moving one means checking its neighbours. The last button is at
// 1105, which leaves 1325 free for the close button that BuildAccountMenu adds to the panel
// itself.
LoginUi BuildLoginUi(engine::Scene& scene, engine::GameObject& panel) {
    engine::GameObject& login = Fill(scene, panel, "LoginUi");
    TitleRow(scene, login, "Link Account", 60.0f);
    Paragraph(scene, login, "Description", "Link Account Description", 165.0f, 130.0f);
    // A linked profile whose login expired sees its number where new players read the introduction.
    engine::GameObject& identity = At(scene, login, "LinkedIdentity", MARGIN, 165.0f, INNER, 130.0f);
    // Starts empty and reaches the menu as linkedIdentityText. It has the same rectangle as the
    // description, so the two would overlap if both were shown with text.
    engine::UiText& identityText = Bold(identity.AddComponent<engine::UiText>("", 40, palette::INK));

    constexpr float CODE_WIDTH = 280.0f;
    constexpr float GAP = 24.0f;
    // The number field takes what the code column leaves: it starts 280 + 24 = 304 past the margin
    // and is INNER - 304 wide, so its right edge falls at MARGIN + INNER, in line with the PIN
    // field.
    constexpr float NUMBER_X = MARGIN + CODE_WIDTH + GAP;
    constexpr float NUMBER_WIDTH = INNER - CODE_WIDTH - GAP;
    FieldCaption(scene, login, "Country Code", MARGIN + 10.0f, 330.0f, CODE_WIDTH);
    FieldCaption(scene, login, "Phone Number", NUMBER_X + 10.0f, 330.0f, NUMBER_WIDTH);
    // No options are given here; the codes reach the menu as text at the end of BuildAccountMenu.
    engine::UiDropdown& countryCode = Dropdown(scene, login, "CountryCodeDropdown", {0.0f, 0.0f},
                                               {MARGIN, 390.0f}, {CODE_WIDTH, FIELD_HEIGHT}, {0.0f, 0.0f});
    countryCode.maxVisibleItems = 7;

    engine::UiInputField& mobile = TextInput(scene, login, "MobileInput", "Enter phone number", {0.0f, 0.0f},
                                             {NUMBER_X, 390.0f}, {NUMBER_WIDTH, FIELD_HEIGHT}, {0.0f, 0.0f});
    // The number is entered without a plus sign, as the dialling code is chosen in the dropdown
    // beside it.
    mobile.contentType = engine::UiInputField::ContentType::DigitsOnly;
    mobile.characterLimit = 15;  // the longest national number the numbering plan allows

    // The caption's -60 is measured inside this field, so it lands at 640 - 60 = 580, the same
    // distance above its field as the two captions in the row before.
    engine::UiInputField& pin = TextInput(scene, login, "PinInput", "Enter PIN", {0.0f, 0.0f},
                                          {MARGIN, 640.0f}, {INNER, FIELD_HEIGHT}, {0.0f, 0.0f});
    pin.contentType = engine::UiInputField::ContentType::DigitsOnly;
    // An upper bound only: three digits can stand in the field too, and each edit is reported to
    // the menu.
    pin.characterLimit = 6;
    // The caption belongs to the input, so it hides with it.
    FieldCaption(scene, pin.gameObject(), "PIN", 10.0f, -60.0f, INNER);

    engine::UiButton& resend = Button(scene, login, "ResendPinButton", "", {0.5f, 0.0f}, {0.0f, 900.0f},
                                      {INNER, BUTTON_HEIGHT}, palette::SKY);
    // Plain text without a localisation key, because the menu receives it as resendPinButtonText
    // and supplies the words. Its size follows the button's height.
    engine::UiText& resendCaption = Lifted(Text(
        scene, resend.gameObject(), "", static_cast<int>(BUTTON_HEIGHT * 0.32f), engine::Color::White()));
    // Keeps the caption on one line whatever the menu writes into it.
    resendCaption.wrap = false;

    engine::UiButton& loginButton = Button(scene, login, "LoginButton", "Send OTP", {0.5f, 0.0f},
                                           {0.0f, 1105.0f}, {INNER, BUTTON_HEIGHT}, palette::ACCENT);
    // The description is found by the name given to Paragraph above, so the two strings must stay
    // the same.
    return {
        login,      *login.Find("Description"), identityText, countryCode, mobile, pin, resend, resendCaption,
        loginButton};
}

// The account view, its text and its way to delete the account.
struct AccountUi {
    engine::GameObject& view;
    engine::UiText& information;
    engine::UiButton& deleteAccount;
};

// Fills the same panel as the login view, and its delete button takes the login button's place at
// 1105, so the two views are meant to be shown one at a time. The menu is handed both roots, as
// loginUi and accountUi.
AccountUi BuildAccountUi(engine::Scene& scene, engine::GameObject& panel) {
    engine::GameObject& account = Fill(scene, panel, "AccountUi");
    TitleRow(scene, account, "Linked Account", 60.0f);

    engine::GameObject& badge =
        Box(scene, account, "Badge", {0.5f, 0.0f}, {0.0f, 200.0f}, {300.0f, 300.0f}, {0.5f, 0.0f});
    // A radius of 150 is half of the 300 side, which turns the square card into a circle.
    Card(badge, palette::FIELD, 150.0f);
    engine::GameObject& icon = Box(scene, badge, "Icon", {0.5f, 0.5f}, {}, {180.0f, 180.0f});
    auto& image = icon.AddComponent<engine::UiImage>(engine::Color::White());
    image.sprite = game::ImageLoader::LoadSprite("emoji/📱");
    image.preserveAspect = true;
    image.raycastTarget = false;

    engine::GameObject& info =
        At(scene, account, "AccountInformation", MARGIN + 20.0f, 560.0f, INNER - 40.0f, 260.0f);
    // Empty until the menu writes to it as accountInformationText.
    engine::UiText& information = Text(scene, info, "", 46, palette::INK);
    engine::UiButton& deleteAccount =
        Button(scene, account, "DeleteAccountButton", "Delete Account", {0.5f, 0.0f}, {0.0f, 1105.0f},
               {INNER, BUTTON_HEIGHT}, palette::ACCENT);
    return {account, information, deleteAccount};
}

// The question before an account is deleted: over the whole panel, the close button too, so only its own
// two answers can be chosen.
struct DeleteConfirmation {
    engine::GameObject& view;
    engine::UiButton& confirm;
    engine::UiButton& cancel;
};

// Call this after the panel's other children are made: a later sibling lies over the earlier ones,
// and that is how the question covers the close button.
DeleteConfirmation BuildDeleteConfirmation(engine::Scene& scene, engine::GameObject& panel) {
    engine::GameObject& view = Fill(scene, panel, "DeleteConfirmation");
    Card(view, palette::CARD, 56.0f);
    TitleRow(scene, view, "Delete Account", 60.0f);
    Paragraph(scene, view, "Question", "Delete Account Confirm", 200.0f, 420.0f);
    engine::UiButton& confirm = Button(scene, view, "ConfirmDeleteButton", "Delete", {0.5f, 0.0f},
                                       {0.0f, 1105.0f}, {INNER, BUTTON_HEIGHT}, palette::ACCENT);
    // Has the place, size and colour of the panel's close button, which it covers.
    engine::UiButton& cancel = Button(scene, view, "CancelDeleteButton", "Cancel", {0.5f, 0.0f},
                                      {0.0f, 1325.0f}, {INNER, BUTTON_HEIGHT}, palette::MUTED);
    view.SetActive(false);
    return {view, confirm, cancel};
}

}  // namespace

// The menu is held by reference, so a handler that captures it refers to the component itself and
// not to a local of this function.
void BuildAccountMenu(MenuContext& context) {
    engine::Scene& scene = context.scene;
    SharedAssets& a = context.assets;
    engine::GameObject& root = MenuObject(context, a.accountMenuID);

    engine::GameObject& panel = ModalPanel(scene, root, 1460.0f);
    const LoginUi login = BuildLoginUi(scene, panel);
    const AccountUi account = BuildAccountUi(scene, panel);
    engine::UiButton& close = Button(scene, panel, "AccountCloseButton", "Close", {0.5f, 0.0f},
                                     {0.0f, 1325.0f}, {INNER, BUTTON_HEIGHT}, palette::MUTED);
    const DeleteConfirmation confirmation = BuildDeleteConfirmation(scene, panel);

    // The struct members are references, so taking the address of one, as for loginDescription,
    // gives the address of the scene's object. The pointers stay good after the local structs are
    // gone.
    auto& menu = AddMenu<game::AccountMenu>(
        context, root, a.accountMenuID, {},
        game::AccountMenu::Wiring{
            .networkLoginEvent = a.networkLoginEvent,
            .networkSendPhonePinEvent = a.networkSendPhonePinEvent,
            .networkAuthEvent = a.networkAuthEvent,
            .gameStateSO = a.gameStateSO,
            .playerPrefSO = a.playerPrefSO,
            .loginUi = login.view,
            .countryCodeDropdown = login.countryCode,
            .mobileInput = login.mobile,
            .pinInput = login.pin,
            .loginButton = login.login,
            .resendPinButton = login.resend,
            .resendPinButtonText = login.resendCaption,
            .loginDescription = &login.description,
            .linkedIdentityText = &login.linkedIdentity,
            .accountUi = account.view,
            .accountInformationText = account.information,
            .loginButtonCaption =
                *login.login.gameObject().GetComponentInChildren<Localization::UILocalization>(),
            .networkDeleteAccountEvent = &a.networkDeleteAccountEvent,
            .deleteConfirmation = &confirmation.view,
        });
    // Deleting takes two taps: this button only reports the wish, and OnConfirmDeleteAccount is
    // bound to the question's own button alone.
    account.deleteAccount.onClick.AddListener([&menu] { menu.OnDeleteAccountButtonClick(); });
    confirmation.confirm.onClick.AddListener([&menu] { menu.OnConfirmDeleteAccount(); });
    confirmation.cancel.onClick.AddListener([&menu] { menu.OnCancelDeleteAccount(); });
    login.resend.onClick.AddListener([&menu] { menu.OnResendPinButtonClick(); });
    login.login.onClick.AddListener([&menu] { menu.OnLoginButtonClick(); });
    // The new text is ignored. One check serves both fields, and the menu has both inputs in its
    // wiring to read.
    login.mobile.onValueChanged.AddListener(
        [&menu](const std::string&) { menu.CheckInputsToEnableButtons(); });
    login.pin.onValueChanged.AddListener([&menu](const std::string&) { menu.CheckInputsToEnableButtons(); });
    close.onClick.AddListener([&menu] { menu.CloseMenu(); });

    // Assigned after the component is constructed, so its constructor must not count on the codes
    // or the region.
    menu.countryCodes = ReadCountryCodes(a.resources);
    menu.deviceRegion = engine::SystemInfo::Region();

    // On the menu's own object: only an open account screen follows the profile and the PIN requests.
    Listen(root, a.refreshPlayerInfoEvent, [&menu] { menu.RefreshPlayerInfo(); });
    Listen(root, a.networkSendPinSuccessEvent, [&menu] { menu.OnNetworkSendPinSuccessEvent(); });
}

}  // namespace app::menus

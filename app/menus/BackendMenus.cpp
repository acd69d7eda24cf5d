#include "app/menus/BackendMenus.h"

#include <string>

#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SystemInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiFade.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/backend/AccountMenu.h"
#include "game/backend/SyncDataMenu.h"
#include "game/framework/ImageLoader.h"
#include "game/menus/localization/UILocalization.h"

namespace app::menus {
namespace {

constexpr const char* COUNTRY_CODES_FILE = "country_codes.json";

constexpr float PANEL_WIDTH = 960.0f;
constexpr float MARGIN = 40.0f;
constexpr float INNER = PANEL_WIDTH - 2.0f * MARGIN;
constexpr float FIELD_HEIGHT = 140.0f;

// Panels are laid out from their top-left corner, in rows.
engine::GameObject& At(engine::Scene& scene, engine::GameObject& parent, std::string_view name, float x,
                       float y, float w, float h) {
    return Box(scene, parent, name, {0.0f, 0.0f}, {x, y}, {w, h}, {0.0f, 0.0f});
}

// A modal screen: the menu object over the whole canvas, a scrim, and a centred white panel.
engine::GameObject& ModalPanel(engine::Scene& scene, engine::GameObject& menu, float height) {
    Scrim(scene, menu);
    engine::GameObject& shadow =
        Box(scene, menu, "PanelShadow", {0.5f, 0.5f}, {0.0f, 14.0f}, {PANEL_WIDTH + 8.0f, height + 10.0f});
    Card(shadow, engine::Color(0.1f, 0.05f, 0.1f, 0.18f), 60.0f).raycastTarget = false;
    engine::GameObject& panel = Box(scene, menu, "Panel", {0.5f, 0.5f}, {}, {PANEL_WIDTH, height});
    Card(panel, palette::CARD, 56.0f);
    return panel;
}

engine::UiText& TitleRow(engine::Scene& scene, engine::GameObject& panel, const std::string& key, float y) {
    engine::GameObject& row = At(scene, panel, "Title", MARGIN, y, INNER, 90.0f);
    return Bold(LocalizedText(scene, row, key, 64));
}

engine::UiText& Paragraph(engine::Scene& scene, engine::GameObject& panel, std::string_view name,
                          const std::string& key, float y, float height) {
    engine::GameObject& row = At(scene, panel, name, MARGIN, y, INNER, height);
    return LocalizedText(scene, row, key, 40, palette::MUTED);
}

// One copy of the profile: a tinted column with its title and the gold, stage and save-time rows.
struct Column {
    engine::UiText* gold;
    engine::UiText* stage;
    engine::UiText* updatedAt;
};

Column BuildColumn(engine::Scene& scene, engine::GameObject& panel, std::string_view prefix,
                   const std::string& titleKey, engine::Color accent, float x, float y) {
    constexpr float W = (INNER - 40.0f) * 0.5f;
    constexpr float IN = 30.0f;
    const std::string p(prefix);
    engine::GameObject& column = At(scene, panel, p + "Column", x, y, W, 580.0f);
    Card(column, palette::FIELD, 40.0f);

    engine::GameObject& band = At(scene, column, "TitleBand", 0.0f, 0.0f, W, 100.0f);
    Card(band, accent, 40.0f);
    Bold(LocalizedText(scene, band, titleKey, 44, engine::Color::White()));

    auto caption = [&](const std::string& key, float top) {
        engine::GameObject& o = At(scene, column, "Caption", IN, top, W - 2 * IN, 50.0f);
        LocalizedText(scene, o, key, 34, palette::MUTED, engine::TextAlignH::Left);
    };
    auto value = [&](std::string_view name, float top, float height, int size) -> engine::UiText& {
        engine::GameObject& o = At(scene, column, p + std::string(name), IN, top, W - 2 * IN, height);
        return Bold(Text(scene, o, "-", size, palette::INK, engine::TextAlignH::Left));
    };
    Column c{};
    caption("Gold", 130.0f);
    c.gold = &value("GoldText", 180.0f, 70.0f, 54);
    caption("Stage", 275.0f);
    c.stage = &value("UnlockedStageText", 325.0f, 70.0f, 54);
    caption("Saved At", 420.0f);
    c.updatedAt = &value("UpdatedAtText", 468.0f, 96.0f, 34);
    return c;
}

void BuildSyncDataMenu(MenuContext& context) {
    engine::Scene& scene = context.scene;
    SharedAssets& a = context.assets;
    auto& menu = MakeMenu<game::SyncDataMenu>(context, a.syncDataMenuID);
    engine::GameObject& root = menu.gameObject();

    engine::GameObject& panel = ModalPanel(scene, root, 1390.0f);
    TitleRow(scene, panel, "Choose Your Data", 60.0f);
    Paragraph(scene, panel, "Description", "Sync Data Description", 165.0f, 170.0f);

    const float columnWidth = (INNER - 40.0f) * 0.5f;
    const Column local = BuildColumn(scene, panel, "Local", "This Device", palette::ACCENT, MARGIN, 370.0f);
    const Column server =
        BuildColumn(scene, panel, "Server", "Server", palette::SKY, MARGIN + columnWidth + 40.0f, 370.0f);
    menu.localGoldText = local.gold;
    menu.localUnlockedStageText = local.stage;
    menu.localUpdatedAtText = local.updatedAt;
    menu.serverGoldText = server.gold;
    menu.serverUnlockedStageText = server.stage;
    menu.serverUpdatedAtText = server.updatedAt;
    menu.gameStateSO = &a.gameStateSO;
    menu.playerPrefSO = &a.playerPrefSO;
    menu.messageMenuID = &a.messageMenuID;
    menu.networkSaveMeEvent = &a.networkSaveMeEvent;
    menu.refreshPlayerInfoEvent = &a.refreshPlayerInfoEvent;
    menu.openAnotherMenuEvent = &a.openMenuWithDataEvent;

    engine::UiButton& useLocal =
        Button(scene, panel, "UseLocalDataButton", "Use This Device's Data", {0.5f, 0.0f}, {0.0f, 1075.0f},
               {INNER, BUTTON_HEIGHT}, palette::ACCENT);
    useLocal.onClick.AddListener([&menu] { menu.OnUseLocalDataClick(); });
    engine::UiButton& useServer = Button(scene, panel, "UseServerDataButton", "Use Server Data", {0.5f, 0.0f},
                                         {0.0f, 1255.0f}, {INNER, BUTTON_HEIGHT}, palette::SKY);
    useServer.onClick.AddListener([&menu] { menu.OnUseServerDataClick(); });

    // Only while the menu shows: the upload its own closing requests must not close it again.
    Listen(root, a.networkSaveMeSuccessEvent, [&menu] { menu.OnNetworkSaveMeSuccess(); });
}

std::string ReadCountryCodes(const engine::Resources& resources) {
    engine::Resources::TextResult loaded = resources.LoadText(COUNTRY_CODES_FILE);
    if (!loaded.text) {
        engine::Log::Error(loaded.error + "; the account screen offers no dialling codes");
        return "[]";
    }
    return std::move(*loaded.text);
}

engine::UiText& FieldCaption(engine::Scene& scene, engine::GameObject& parent, const std::string& key,
                             float x, float y, float w) {
    engine::GameObject& o = At(scene, parent, "Caption", x, y, w, 50.0f);
    return LocalizedText(scene, o, key, 34, palette::MUTED, engine::TextAlignH::Left);
}

void BuildLoginUi(engine::Scene& scene, engine::GameObject& panel, game::AccountMenu& menu) {
    engine::GameObject& login = Fill(scene, panel, "LoginUi");
    menu.loginUi = &login;
    TitleRow(scene, login, "Link Account", 60.0f);
    Paragraph(scene, login, "Description", "Link Account Description", 165.0f, 130.0f);
    menu.loginDescription = login.Find("Description");
    // A linked profile whose login expired sees its number where new players read the introduction.
    engine::GameObject& identity = At(scene, login, "LinkedIdentity", MARGIN, 165.0f, INNER, 130.0f);
    menu.linkedIdentityText = &identity.AddComponent<engine::UiText>("", 40, palette::INK);
    Bold(*menu.linkedIdentityText);

    constexpr float CODE_WIDTH = 280.0f;
    constexpr float GAP = 24.0f;
    constexpr float NUMBER_X = MARGIN + CODE_WIDTH + GAP;
    constexpr float NUMBER_WIDTH = INNER - CODE_WIDTH - GAP;
    FieldCaption(scene, login, "Country Code", MARGIN + 10.0f, 330.0f, CODE_WIDTH);
    FieldCaption(scene, login, "Phone Number", NUMBER_X + 10.0f, 330.0f, NUMBER_WIDTH);
    menu.countryCodeDropdown = &Dropdown(scene, login, "CountryCodeDropdown", {0.0f, 0.0f}, {MARGIN, 390.0f},
                                         {CODE_WIDTH, FIELD_HEIGHT}, {0.0f, 0.0f});
    menu.countryCodeDropdown->maxVisibleItems = 7;

    engine::UiInputField& mobile = TextInput(scene, login, "MobileInput", "Enter phone number", {0.0f, 0.0f},
                                             {NUMBER_X, 390.0f}, {NUMBER_WIDTH, FIELD_HEIGHT}, {0.0f, 0.0f});
    mobile.contentType = engine::UiInputField::ContentType::DigitsOnly;
    mobile.characterLimit = 15;  // the longest national number the numbering plan allows
    menu.mobileInput = &mobile;

    engine::UiInputField& pin = TextInput(scene, login, "PinInput", "Enter PIN", {0.0f, 0.0f},
                                          {MARGIN, 640.0f}, {INNER, FIELD_HEIGHT}, {0.0f, 0.0f});
    pin.contentType = engine::UiInputField::ContentType::DigitsOnly;
    pin.characterLimit = 6;
    menu.pinInput = &pin;
    // The caption belongs to the input, so it hides with it.
    FieldCaption(scene, pin.gameObject(), "PIN", 10.0f, -60.0f, INNER);

    engine::UiButton& resend = Button(scene, login, "ResendPinButton", "", {0.5f, 0.0f}, {0.0f, 900.0f},
                                      {INNER, BUTTON_HEIGHT}, palette::SKY);
    engine::UiText& resendCaption = Lifted(Text(
        scene, resend.gameObject(), "", static_cast<int>(BUTTON_HEIGHT * 0.32f), engine::Color::White()));
    resendCaption.wrap = false;
    menu.resendPinButton = &resend;
    menu.resendPinButtonText = &resendCaption;
    resend.onClick.AddListener([&menu] { menu.OnResendPinButtonClick(); });

    engine::UiButton& loginButton = Button(scene, login, "LoginButton", "Send OTP", {0.5f, 0.0f},
                                           {0.0f, 1105.0f}, {INNER, BUTTON_HEIGHT}, palette::ACCENT);
    menu.loginButton = &loginButton;
    menu.loginButtonCaption = loginButton.gameObject().GetComponentInChildren<Localization::UILocalization>();
    loginButton.onClick.AddListener([&menu] { menu.OnLoginButtonClick(); });

    mobile.onValueChanged.AddListener([&menu](const std::string&) { menu.CheckInputsToEnableButtons(); });
    pin.onValueChanged.AddListener([&menu](const std::string&) { menu.CheckInputsToEnableButtons(); });
}

void BuildAccountUi(engine::Scene& scene, engine::GameObject& panel, game::AccountMenu& menu) {
    engine::GameObject& account = Fill(scene, panel, "AccountUi");
    menu.accountUi = &account;
    TitleRow(scene, account, "Linked Account", 60.0f);

    engine::GameObject& badge =
        Box(scene, account, "Badge", {0.5f, 0.0f}, {0.0f, 200.0f}, {300.0f, 300.0f}, {0.5f, 0.0f});
    Card(badge, palette::FIELD, 150.0f);
    engine::GameObject& icon = Box(scene, badge, "Icon", {0.5f, 0.5f}, {}, {180.0f, 180.0f});
    auto& image = icon.AddComponent<engine::UiImage>(engine::Color::White());
    image.sprite = game::ImageLoader::LoadSprite("emoji/📱");
    image.preserveAspect = true;
    image.raycastTarget = false;

    engine::GameObject& info =
        At(scene, account, "AccountInformation", MARGIN + 20.0f, 560.0f, INNER - 40.0f, 260.0f);
    menu.accountInformationText = &Text(scene, info, "", 46, palette::INK);
}

void BuildAccountMenu(MenuContext& context) {
    engine::Scene& scene = context.scene;
    SharedAssets& a = context.assets;
    auto& menu = MakeMenu<game::AccountMenu>(context, a.accountMenuID);
    engine::GameObject& root = menu.gameObject();

    engine::GameObject& panel = ModalPanel(scene, root, 1460.0f);
    BuildLoginUi(scene, panel, menu);
    BuildAccountUi(scene, panel, menu);
    engine::UiButton& close = Button(scene, panel, "AccountCloseButton", "Close", {0.5f, 0.0f},
                                     {0.0f, 1325.0f}, {INNER, BUTTON_HEIGHT}, palette::MUTED);
    close.onClick.AddListener([&menu] { menu.CloseMenu(); });

    menu.countryCodes = ReadCountryCodes(a.resources);
    menu.deviceRegion = engine::SystemInfo::Region();
    menu.networkLoginEvent = &a.networkLoginEvent;
    menu.networkSendPhonePinEvent = &a.networkSendPhonePinEvent;
    menu.networkAuthEvent = &a.networkAuthEvent;
    menu.gameStateSO = &a.gameStateSO;
    menu.playerPrefSO = &a.playerPrefSO;

    // On the menu's own object: only an open account screen follows the profile and the PIN requests.
    Listen(root, a.refreshPlayerInfoEvent, [&menu] { menu.RefreshPlayerInfo(); });
    Listen(root, a.networkSendPinSuccessEvent, [&menu] { menu.OnNetworkSendPinSuccessEvent(); });
}

}  // namespace

void BuildBackendMenus(MenuContext& context) {
    BuildAccountMenu(context);
    BuildSyncDataMenu(context);
}

engine::GameObject& BuildLoadingText(MenuContext& context) {
    engine::Canvas* canvas = context.scene.GetSystem<engine::Canvas>();
    engine::GameObject& parent = canvas ? canvas->overlayRoot() : context.canvasRoot;
    engine::GameObject& label = Box(context.scene, parent, "LoadingText", {0.5f, 1.0f}, {0.0f, -60.0f},
                                    {600.0f, 80.0f}, {0.5f, 1.0f});
    engine::UiText& text = LocalizedText(context.scene, label, "Loading...", 38, palette::MUTED);
    text.shadow = true;
    text.shadowColor = engine::Color(1.0f, 1.0f, 1.0f, 0.6f);
    text.shadowOffset = {0.0f, 2.0f};
    label.SetActive(false);
    return label;
}

}  // namespace app::menus

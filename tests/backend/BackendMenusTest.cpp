// The account screen and the data-choice screen as the game builds them, driven through their buttons and
// inputs; the backend channels they raise are recorded instead of answered.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiInputField.h"
#include "game/backend/AccountMenu.h"
#include "game/backend/SyncDataMenu.h"
#include "game/menus/MenuManager.h"
#include "game/profile/records/TokenModel.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

// Expected labels are looked up by key instead of being written out, so the checks do not depend
// on the wording of a translation.
std::string Text(const std::string& key) {
    return Localization::LocalizationService::Instance()->GetTextByKey(key);
}

class BackendMenus : public ::testing::Test {
  protected:
    // Options() runs while game is not yet constructed, so it must not touch game. Its hook works
    // on the runtime passed to it for the same reason, and does not go through a().
    BackendMenus() : game(Options()) {}

    // The spy hears the request, and the real client sends it to a port nobody answers: the failure message
    // that follows covers the screen until the player closes it.
    void DismissFailureMessage() {
        // The failure comes back some frames after the click, so a few are run first. The button
        // is looked for before the click because the message may not be there.
        game.Frames(5);
        if (game.IsShown("MessageCloseButton")) game.Click("MessageCloseButton");
    }

    // Each request is flattened to one line, such as "login mobile 1-5550123", so that a test can
    // compare a whole sequence of requests with a plain list of strings.
    GameHarness::Options Options() {
        GameHarness::Options options;
        options.beforeFirstFrame = [this](app::GameRuntime& runtime) {
            app::SharedAssets& a = *runtime.assets();
            engine::GameObject& o = runtime.scene().CreateObject("RequestSpy");
            // The object stays inactive while the four listeners are attached and is activated
            // once, after the last of them.
            o.SetActive(false);
            app::Listen(o, a.networkLoginEvent,
                        [this](const game::NullableString& p, const game::NullableString& u) {
                            requests.push_back("login " + p.ToString() + " " + u.ToString());
                        });
            app::Listen(o, a.networkSendPhonePinEvent, [this](const game::NullableString& phone) {
                requests.push_back("resend " + phone.ToString());
            });
            app::Listen(
                o, a.networkAuthEvent,
                [this](const game::NullableString& p, const game::NullableString& u,
                       const game::NullableString& pin) {
                    requests.push_back("auth " + p.ToString() + " " + u.ToString() + " " + pin.ToString());
                });
            app::Listen(o, a.networkSaveMeEvent, [this](const bool& background) {
                requests.push_back(background ? "upload (background)" : "upload (foreground)");
            });
            o.SetActive(true);
        };
        return options;
    }

    app::SharedAssets& a() { return *game.runtime().assets(); }
    // The name must belong to an object that carries a T. EXPECT is used because ASSERT returns
    // without a value, which does not compile in a function that returns a reference.
    template <typename T>
    T& Get(const char* name) {
        engine::GameObject* o = game.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o->GetComponent<T>();
    }
    bool Usable(const char* button) { return Get<engine::UiButton>(button).interactable(); }

    // Goes through the open-menu event with the menu's id instead of calling the menu itself, then
    // runs one frame, so the checks that follow see the screen one frame after the request.
    void OpenAccount() {
        a().openMenuEvent.Raise(a().accountMenuID.Value);
        game.Frames(1);
    }
    void OpenSyncData() {
        a().openMenuEvent.Raise(a().syncDataMenuID.Value);
        game.Frames(1);
    }
    // Also works while the screen is closed: the sorting test reads the country list without
    // opening it.
    game::AccountMenu& Account() { return Get<game::AccountMenu>("AccountMenu"); }

    // Must stay declared before game. Members are destroyed in reverse order, so the listeners,
    // which push into this list, go away with the game while the list still exists. It also exists
    // already when the game is built and its hook runs.
    std::vector<std::string> requests;
    GameHarness game;
};

TEST_F(BackendMenus, TheDiallingCodesAreSortedAsTextWithEqualCodesInListOrder) {
    const game::AccountMenu& menu = Account();
    const auto& entries = menu.countryCodeCollection.array;
    // Stops the test here if the list is too short, because entry 175 is read further down.
    ASSERT_GT(entries.size(), 175u);
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_LE(entries[i - 1].dial_code, entries[i].dial_code);
    // "1" < "1242" < "20": text order, not numbers. Canada comes before the United States, as in the asset.
    EXPECT_EQ(entries[0].name, "Canada");
    EXPECT_EQ(entries[1].name, "United States");
    EXPECT_EQ(entries[2].dial_code, "1242");
    const engine::UiDropdown& dropdown = Get<engine::UiDropdown>("CountryCodeDropdown");
    ASSERT_EQ(dropdown.options().size(), entries.size());
    EXPECT_EQ(dropdown.options()[0], "+1");
    // An option's position in the dropdown is the entry's index in the sorted list, with "+" put
    // before the code. The other tests rely on this when they use one number for both.
    EXPECT_EQ(dropdown.options()[175], "+" + entries[175].dial_code);
}

TEST_F(BackendMenus, TheLoginViewStartsEmptyOnTheDefaultCodeAndRequestsInTurn) {
    // A valid token does not matter: a profile without a server id gets the login view.
    const game::TokenModel token{0, "2999-01-01T00:00:00Z", "t"};
    a().playerPrefSO.SetAccessToken(&token);
    OpenAccount();
    EXPECT_TRUE(game.IsShown("LoginUi"));
    EXPECT_FALSE(game.IsShown("AccountUi"));
    EXPECT_FALSE(game.IsShown("PinInput"));
    EXPECT_FALSE(game.IsShown("ResendPinButton"));
    // 175 is a position in the sorted list, not a dialling code.
    EXPECT_EQ(Get<engine::UiDropdown>("CountryCodeDropdown").value(), 175);
    EXPECT_FALSE(Usable("LoginButton"));

    game.Click("MobileInput");
    game.Type("555 0123");  // the digits-only field drops the space
    EXPECT_TRUE(Usable("LoginButton"));
    game.Click("LoginButton");
    DismissFailureMessage();
    // The expected number is built from the entry the dropdown stands on, then a dash, then the
    // typed digits: "555 0123" has become "5550123".
    const std::string phone = Account().countryCodeCollection.array[175].dial_code + "-5550123";
    // Comparing the whole list also shows that the click raised one request and no other.
    EXPECT_EQ(requests, (std::vector<std::string>{"login mobile " + phone}));

    // The login start succeeded: the PIN is asked for, and the login button waits for it.
    a().networkSendPinSuccessEvent.Raise();
    game.Frames(1);
    EXPECT_TRUE(game.IsShown("PinInput"));
    EXPECT_EQ(game.Label("LoginButton"), Text("Login"));
    // The phone number is still filled in, but it no longer suffices: from here on the button
    // needs a PIN too. The resend button is locked because its wait has just begun.
    EXPECT_FALSE(Usable("LoginButton"));
    EXPECT_FALSE(Usable("ResendPinButton"));
    game.Click("PinInput");
    // The leading zero matters: the PIN has to travel as text, since a number would turn "042917"
    // into 42917.
    game.Type("042917");
    EXPECT_TRUE(Usable("LoginButton"));
    game.Click("LoginButton");
    EXPECT_EQ(requests.back(), "auth mobile " + phone + " 042917");

    // Reopening starts over.
    a().closeMenuEvent.Raise(a().accountMenuID.Value);
    // Moves the dropdown off its default while the screen is closed, so that finding 175 again
    // below proves that reopening reset it.
    Get<engine::UiDropdown>("CountryCodeDropdown").SetValue(3);
    OpenAccount();
    EXPECT_EQ(game.Label("MobileInput"), "");
    EXPECT_FALSE(game.IsShown("PinInput"));
    EXPECT_EQ(Get<engine::UiDropdown>("CountryCodeDropdown").value(), 175);
    EXPECT_FALSE(Account().isShowingPinInput);
}

TEST_F(BackendMenus, ThePhoneNumberIsSentWithoutSurroundingWhiteSpaceAndBlankCountsAsEmpty) {
    OpenAccount();
    // Position 0 is Canada with the code "1", which gives the "1-" in front of the number expected
    // below.
    Get<engine::UiDropdown>("CountryCodeDropdown").SetValue(0);
    // Set directly, as a paste would arrive, around the digits filter's back.
    engine::UiInputField& number = Get<engine::UiInputField>("MobileInput");
    number.contentType = engine::UiInputField::ContentType::Standard;
    number.SetText("   ");
    EXPECT_FALSE(Usable("LoginButton"));
    number.SetText("  2025550123 ");
    EXPECT_EQ(Account().getPhoneNumber(), "1-2025550123");
    a().networkSendPinSuccessEvent.Raise();
    game.Frames(1);
    // The phone number is valid by now, so the blank PIN alone is what keeps the button locked.
    Get<engine::UiInputField>("PinInput").SetText("  ");
    EXPECT_FALSE(Usable("LoginButton"));
}

TEST_F(BackendMenus, TheResendWaitCountsSixtySecondsDownAndARepeatedSuccessStartsItAgain) {
    OpenAccount();
    game.Click("MobileInput");
    game.Type("2025550123");
    a().networkSendPinSuccessEvent.Raise();
    game.Frames(1);
    const std::string resend = Text("Resend OTP");
    // The label counts whole seconds left: 60 at the start, 59 after one second, 1 after 59
    // seconds. When the sixtieth has passed, the suffix disappears and the button unlocks in the
    // same step.
    EXPECT_EQ(game.Label("ResendPinButton"), resend + " (60s)");
    EXPECT_FALSE(Usable("ResendPinButton"));
    game.Advance(1.0);
    EXPECT_EQ(game.Label("ResendPinButton"), resend + " (59s)");
    game.Advance(58.0);
    EXPECT_EQ(game.Label("ResendPinButton"), resend + " (1s)");
    EXPECT_FALSE(Usable("ResendPinButton"));
    game.Advance(1.0);
    EXPECT_EQ(game.Label("ResendPinButton"), resend);
    EXPECT_TRUE(Usable("ResendPinButton"));

    game.Click("ResendPinButton");
    EXPECT_EQ(requests.back(), "resend " + Account().getPhoneNumber());
    a().networkSendPinSuccessEvent.Raise();
    game.Advance(30.0);
    // A second success half-way: the wait starts over for the newer PIN, and the button stays locked.
    a().networkSendPinSuccessEvent.Raise();
    // 40 seconds after the second success, 60 - 40 = 20 are left. Had the first wait gone on, 30 +
    // 40 = 70 seconds would have passed and the button would be free.
    game.Advance(40.0);
    EXPECT_FALSE(Usable("ResendPinButton"));
    EXPECT_EQ(game.Label("ResendPinButton"), resend + " (20s)");
    game.Advance(20.0);
    EXPECT_TRUE(Usable("ResendPinButton"));
}

// The login view starts on the dialling code of the device's region, when the device names one the list has.
TEST(AccountLogin, StartsOnTheDiallingCodeOfTheDevicesRegion) {
    // "ZZ" is a region the list does not have, and "en" names no region at all; both must end on
    // the default entry.
    for (const auto& [locale, code] : {std::pair<const char*, const char*>{"en_SG", "+65"},
                                       {"zh_TW", "+886"},
                                       {"en_ZZ", nullptr},
                                       {"en", nullptr}}) {
        SCOPED_TRACE(locale);
        testsupport::GameHarness::Options options;
        options.locale = locale;
        // The locale goes in through the options at construction, so each pass needs a game of its
        // own.
        testsupport::GameHarness game(options);
        app::SharedAssets& a = *game.runtime().assets();
        a.openMenuEvent.Raise(a.accountMenuID.Value);
        game.Frames(2);
        ASSERT_TRUE(game.IsShown("LoginUi"));
        const auto& dropdown = *game.Find("CountryCodeDropdown")->GetComponent<engine::UiDropdown>();
        if (code) {
            // Compared by the text shown, because the position of a code depends on how the list
            // is sorted.
            EXPECT_EQ(dropdown.options()[static_cast<std::size_t>(dropdown.value())], code);
        } else {
            EXPECT_EQ(dropdown.value(), game::AccountMenu::DEFAULT_COUNTRY_INDEX) << "as before: the default";
        }
    }
}

TEST_F(BackendMenus, TheAccountViewNamesTheMaskedNumberOrTheAccountWithoutOne) {
    // A reference to the live profile, so the edits below need no saving, just the refresh event
    // that makes the screen read them again. The account view needs both a server id and a token;
    // the test takes away each in turn.
    game::UserModel& profile = a().playerPrefSO.userModel();
    profile.id = 42;
    game::UserIdentityModel identity;
    identity.masked_platform_user_id = "****123";
    profile.user_identities = {identity};
    const game::TokenModel token{0, "2999-01-01T00:00:00Z", "t"};
    a().playerPrefSO.SetAccessToken(&token);
    OpenAccount();
    EXPECT_TRUE(game.IsShown("AccountUi"));
    EXPECT_FALSE(game.IsShown("LoginUi"));
    std::string expected = Text("Account Link Up Description {0}");
    // Fills the placeholder by hand. If the text had no {0}, find would return npos and replace
    // would throw, which fails the test.
    expected.replace(expected.find("{0}"), 3, "****123");
    EXPECT_EQ(game.Label("AccountInformation"), expected);

    profile.user_identities.clear();
    a().refreshPlayerInfoEvent.Raise();
    // Read without running a frame in between, so the menu has to update this label while the
    // event is being raised.
    EXPECT_EQ(game.Label("AccountInformation"), Text("Account Linked Description"));
    // Without a token nothing syncs: the login view comes back, still naming the account above it.
    profile.user_identities = {identity};
    a().playerPrefSO.SetAccessToken(nullptr);
    a().refreshPlayerInfoEvent.Raise();
    game.Frames(1);
    EXPECT_TRUE(game.IsShown("LoginUi"));
    EXPECT_FALSE(game.IsShown("AccountUi"));
    EXPECT_EQ(game.Label("LinkedIdentity"), expected);
    // The token is put back so that the missing server id is the reason for what follows.
    a().playerPrefSO.SetAccessToken(&token);
    // A profile that loses its server id on a refresh goes back to the login view.
    profile.id = 0;
    a().refreshPlayerInfoEvent.Raise();
    game.Frames(1);
    EXPECT_TRUE(game.IsShown("LoginUi"));
    // The identity is still in the profile, so it is the id of 0 that hides this line.
    EXPECT_FALSE(game.IsShown("LinkedIdentity")) << "a profile without an account names none";
}

TEST_F(BackendMenus, TheDataChoiceShowsBothCopies) {
    game::UserModel& local = a().playerPrefSO.userModel();
    local = {};
    auto server = std::make_shared<game::UserModel>();
    server->gold = 1234567;
    server->unlocked_stage = 8;
    server->updated_at = "not a date";
    // The server's copy reaches the screen through this shared state, so it is put there before
    // the screen is opened.
    a().gameStateSO.tempServerUserModel = server;
    OpenSyncData();
    EXPECT_EQ(game.Label("LocalGoldText"), "0");
    // Stages are stored counting from zero and shown counting from one, so the server's 8 appears
    // as "9" and a fresh profile as "1".
    EXPECT_EQ(game.Label("LocalUnlockedStageText"), "1");
    EXPECT_EQ(game.Label("LocalUpdatedAtText"), "-");
    EXPECT_EQ(game.Label("ServerGoldText"), "1,234,567");
    EXPECT_EQ(game.Label("ServerUnlockedStageText"), "9");
    // Text that cannot be read as a time gives a dash, not the raw text.
    EXPECT_EQ(game.Label("ServerUpdatedAtText"), "-");
}

TEST(SyncDataMenuTime, ASaveTimeIsShownInLocalTimeWithTextsWithoutAZoneTakenAsUtc) {
    const char* previous = std::getenv("TZ");
    // Copied because the setenv below may invalidate the text getenv points to. After that, the
    // pointer just tells whether the variable was set.
    const std::string saved = previous ? previous : "";
    ::setenv("TZ", "Asia/Taipei", 1);  // UTC+8 all year
    ::tzset();
    // 15:07 UTC plus eight hours is 23:07. The "Z" in the next check makes no difference.
    EXPECT_EQ(game::SyncDataMenu::FormatUpdatedAt("2024-03-05T15:07:00"), "05 March 2024 11:07 PM");
    EXPECT_EQ(game::SyncDataMenu::FormatUpdatedAt("2024-03-05T15:07:00Z"), "05 March 2024 11:07 PM");
    // 15:07 at +02:00 is 13:07 UTC and so 21:07 in Taipei; the fraction of a second is accepted
    // and not shown.
    EXPECT_EQ(game::SyncDataMenu::FormatUpdatedAt("2024-03-05T15:07:00.1234567+02:00"),
              "05 March 2024 9:07 PM");
    // A date alone counts as midnight UTC, hence 8:00 AM.
    EXPECT_EQ(game::SyncDataMenu::FormatUpdatedAt("2024-03-05"), "05 March 2024 8:00 AM");
    EXPECT_EQ(game::SyncDataMenu::FormatUpdatedAt(""), "-");
    // February 2024 has 29 days. The 30th is refused, not carried over into March.
    EXPECT_EQ(game::SyncDataMenu::FormatUpdatedAt("2024-02-30T10:00:00"), "-");
    EXPECT_EQ(game::SyncDataMenu::FormatUpdatedAt("yesterday"), "-");
    // The zone belongs to the whole process, so later tests would inherit it. A variable that was
    // not set is removed, because an empty TZ is not the same as none. The checks above use EXPECT
    // so that a failed one still gets here.
    if (previous)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(BackendMenus, EachChoiceRequestsOneForegroundUpload) {
    game::UserModel& local = a().playerPrefSO.userModel();
    local.gold = 5;
    local.save_id = "device";
    a().playerPrefSO.SaveUserInPlayerPref();
    auto server = std::make_shared<game::UserModel>();
    server->id = 9;
    server->gold = 700;
    server->unlocked_stage = 4;
    server->save_id = "server";
    server->updated_at = "2020-01-01T00:00:00Z";
    server->user_equips = {{101, true}};
    a().gameStateSO.tempServerUserModel = server;

    // Keeping the device's copy changes nothing here.
    OpenSyncData();
    // Cleared after opening, so that the comparison covers just what the choice itself raises.
    requests.clear();
    game.Click("UseLocalDataButton");
    EXPECT_FALSE(game.IsShown("SyncDataMenu"));
    EXPECT_EQ(requests, (std::vector<std::string>{"upload (foreground)"}));
    EXPECT_EQ(local.gold, 5);

    // The back key closes the top menu through CloseMenu: the same as keeping the device's copy.
    OpenSyncData();
    requests.clear();
    Get<game::SyncDataMenu>("SyncDataMenu").CloseMenu();
    EXPECT_EQ(requests, (std::vector<std::string>{"upload (foreground)"}));
    EXPECT_EQ(local.gold, 5);

    // Taking the server's copy keeps the device's save id and stamps a new save time.
    OpenSyncData();
    requests.clear();
    // The choice replaces the device's gold, stage, server id and equipment with the server's:
    // gold goes from 5 to 700 and the id becomes 9.
    game.Click("UseServerDataButton");
    EXPECT_EQ(requests, (std::vector<std::string>{"upload (foreground)"}));
    EXPECT_EQ(local.gold, 700);
    EXPECT_EQ(local.unlocked_stage, 4);
    EXPECT_EQ(local.id, 9);
    EXPECT_EQ(local.save_id, "device");
    // The new time comes from the clock, so the test can just require that it is not the server's.
    EXPECT_NE(local.updated_at, server->updated_at);
    EXPECT_EQ(local.user_equips, server->user_equips);

    // An upload that succeeds while the screen shows closes it, once; one that succeeds later does nothing.
    OpenSyncData();
    requests.clear();
    a().networkSaveMeSuccessEvent.Raise();
    EXPECT_FALSE(game.IsShown("SyncDataMenu"));
    EXPECT_TRUE(Get<game::SyncDataMenu>("SyncDataMenu").hasDecision);
    a().networkSaveMeSuccessEvent.Raise();
    // The one upload came from the first success closing the screen; the second success found it
    // closed and added none.
    EXPECT_EQ(requests, (std::vector<std::string>{"upload (foreground)"}));
}

}  // namespace

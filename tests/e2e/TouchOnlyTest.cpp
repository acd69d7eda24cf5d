// The phone played by touch alone: no keyboard, no back key. The round pauses by the HUD's button, the phone
// number and PIN are typed on the game's own keypad, and a phone held sideways is asked to turn back.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"
#include "game/backend/AccountMenu.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

// The parameter is a language code, and each TEST_P below runs once per language. The fixture
// switches the game to that language and notes the login requests the game sends out.
class TouchOnly : public ::testing::TestWithParam<const char*> {
  protected:
    // Options() runs before `game` and `requests` exist, so it may only store `this` for later and
    // must not touch them itself.
    TouchOnly() : game(Options()) {
        if (std::string(GetParam()) == "EN") return;
        // The new language is set and stored before the event is raised, so listeners that refresh
        // their texts already find it. The frame after that lets the screen follow.
        a().localization.SetLocalization(GetParam());
        a().playerPrefSO.SetLanguage(GetParam());
        a().updateLocaleEvent.Raise();
        game.Frames(1);
    }
    GameHarness::Options Options() {
        GameHarness::Options options;
        options.beforeFirstFrame = [this](app::GameRuntime& runtime) {
            // Uses the runtime handed in and not a(), because `game` may still be under
            // construction when this hook runs.
            app::SharedAssets& assets = *runtime.assets();
            engine::GameObject& spy = runtime.scene().CreateObject("RequestSpy");
            spy.SetActive(false);
            app::Listen(spy, assets.networkLoginEvent,
                        [this](const game::NullableString&, const game::NullableString& phone) {
                            // Each request becomes one line of text, such as "login" followed by
                            // the phone number, so a test can compare kind, content and order at
                            // once.
                            requests.push_back("login " + phone.ToString());
                        });
            app::Listen(spy, assets.networkAuthEvent,
                        [this](const game::NullableString&, const game::NullableString& phone,
                               const game::NullableString& pin) {
                            requests.push_back("auth " + phone.ToString() + " " + pin.ToString());
                        });
            spy.SetActive(true);
        };
        return options;
    }
    app::SharedAssets& a() { return *game.runtime().assets(); }
    // Expected captions are looked up by key, so the same check holds in every language.
    std::string Text(const char* key) { return a().localization.GetTextByKey(key); }
    // English keeps the picture's plain name, the others carry their language.
    std::string Name(const std::string& picture) {
        // For example "keypad" stays as it is for EN and becomes "keypad-zh-cn" for ZH_CN; every
        // other code gets the "-zh-tw" ending.
        const std::string code = GetParam();
        if (code == "EN") return picture;
        return picture + (code == "ZH_CN" ? "-zh-cn" : "-zh-tw");
    }
    void TapKeys(const std::string& digits) {
        // One click per character, so "53" clicks Key5 and then Key3. Only characters that have a
        // key of their own may be passed.
        for (const char d : digits)
            game.Click("Keypad/Keys/Key" + std::string(1, d));
    }
    // A button that is missing, switched off or hidden counts as not usable, so the caller needs
    // no null check.
    bool Usable(const char* button) {
        const engine::GameObject* o = game.Find(button);
        const auto* b = o ? o->GetComponent<engine::UiButton>() : nullptr;
        return b && b->interactable() && o->activeInHierarchy();
    }
    void Turn(SDL_DisplayOrientation orientation) {
        game.SendOrientation(orientation);
        game.Frames(2);
    }

    GameHarness game;
    std::vector<std::string> requests;
};

}  // namespace

TEST_P(TouchOnly, ThePauseButtonIsThumbSizedAndPausesTheRoundLikeTheBackKey) {
    game.Click("StartMenu/PlayButton");
    game.Click("TutorialTapArea");
    game.Advance(2.5);
    const engine::Rect r = game.runtime().canvas().GetScreenRect(*game.Find("InGameUi/PauseButton"));
    EXPECT_GE(r.w, 130.0f);
    EXPECT_GE(r.h, 130.0f);
    EXPECT_LE(r.y + r.h, 700.0f) << "in the HUD's upper band, clear of the character's field";
    // Taken in one language only, because this picture's name carries no language and the runs
    // would share it.
    if (std::string(GetParam()) == "EN") game.Snapshot("pause-button", false);
    game.Click("InGameUi/PauseButton");
    EXPECT_TRUE(game.IsShown("PauseMenu"));
    // Pausing opens a menu over the round and leaves the game state as it was.
    EXPECT_EQ(a().gameStateSO.currentGameState, game::GameState::InGame);
    game.Click("ResumeButton");
    EXPECT_TRUE(game.IsShown("InGameUi/Countdown")) << "Resume counts down, as after the back key";
}

TEST_P(TouchOnly, ThePhoneAndThePinAreTypedOnTheKeypadAndTheLoginGoesOutByTouches) {
    // The menu is opened by its event, so the way there through other screens is not part of this
    // test.
    a().openMenuEvent.Raise(a().accountMenuID.Value);
    game.Frames(1);
    EXPECT_FALSE(game.IsShown("Keypad/Keys")) << "no keypad before a field asks for digits";
    game.Click("MobileInput");
    ASSERT_TRUE(game.IsShown("Keypad/Keys"));
    EXPECT_EQ(game.Label("Keypad/Keys/KeyErase"), Text("Delete"));
    EXPECT_EQ(game.Label("Keypad/Keys/KeyDone"), Text("Done"));
    TapKeys("5550129");
    // Erase takes back the last digit: 5550129 becomes 555012, and the 3 then makes it 5550123.
    game.Click("Keypad/Keys/KeyErase");
    TapKeys("3");
    // A touch between the keys keeps the field's focus, and the keypad with it.
    const engine::Rect keys = game.runtime().canvas().GetScreenRect(*game.Find("Keypad/Keys"));
    // The point lies 8 units inside the left edge at half the height, within the keypad's area but
    // on none of its keys.
    game.Tap({keys.x + 8.0f, keys.y + keys.h * 0.5f});
    EXPECT_TRUE(game.IsShown("Keypad/Keys"));
    EXPECT_EQ(game.Label("MobileInput"), "5550123");
    game.Snapshot(Name("keypad"));
    const engine::Rect login = game.runtime().canvas().GetScreenRect(*game.Find("LoginButton"));
    // Probes 8 units above the button's lower edge, the part nearest to the keypad and so the
    // first to be covered.
    const engine::GameObject* hit = game.TopmostAt({login.x + login.w * 0.5f, login.y + login.h - 8.0f});
    EXPECT_EQ(hit ? hit->name : "", "LoginButton") << "the keypad leaves the login button in reach";
    game.Click("Keypad/Keys/KeyDone");
    EXPECT_FALSE(game.IsShown("Keypad/Keys")) << "done ends the edit";
    ASSERT_TRUE(Usable("LoginButton"));
    game.Click("LoginButton");
    game.Frames(5);
    // A message may lie over the menu after the login; it has to be closed before the PIN field
    // can be tapped.
    if (game.IsShown("MessageCloseButton")) game.Click("MessageCloseButton");
    // The expected dial code is read from the menu's own list, at entry 175, instead of being
    // written out here.
    const std::string code = game.Find("AccountMenu")
                                 ->GetComponent<game::AccountMenu>()
                                 ->countryCodeCollection.array[175]
                                 .dial_code;
    // The whole list is compared, so a second request from the same tap would fail too.
    ASSERT_EQ(requests, std::vector<std::string>{"login " + code + "-5550123"});

    // The PIN: six digits at most, however many keys are tapped.
    a().networkSendPinSuccessEvent.Raise();
    game.Frames(1);
    game.Click("PinInput");
    // Seven keys for six places: the last one, 8, must be dropped and must not push out the first
    // digit.
    TapKeys("0429178");
    EXPECT_EQ(game.Label("PinInput"), "042917");
    game.Click("LoginButton");  // above the keypad: the tap ends the edit and logs in
    EXPECT_FALSE(game.IsShown("Keypad/Keys"));
    EXPECT_EQ(requests.back(), "auth " + code + "-5550123 042917");
}

TEST_P(TouchOnly, APhoneHeldSidewaysIsAskedToTurnBackAndFindsTheRoundPaused) {
    game.Click("StartMenu/PlayButton");
    game.Click("TutorialTapArea");
    game.Advance(2.5);
    Turn(SDL_ORIENTATION_LANDSCAPE);
    ASSERT_TRUE(game.IsShown("TurnPhoneNotice"));
    EXPECT_EQ(game.Label("TurnPhone/TurnPhoneNotice/Card/Message"), Text("Turn Phone Upright"));
    EXPECT_TRUE(game.IsShown("PauseMenu")) << "the round is on hold beneath";
    game.Snapshot(Name("turn-phone"));
    // Going from one sideways position to the other must not count as upright, so the notice
    // stays.
    Turn(SDL_ORIENTATION_LANDSCAPE_FLIPPED);
    EXPECT_TRUE(game.IsShown("TurnPhoneNotice"));
    Turn(SDL_ORIENTATION_PORTRAIT);
    EXPECT_FALSE(game.IsShown("TurnPhoneNotice"));
    EXPECT_TRUE(game.IsShown("PauseMenu")) << "upright again, the player resumes when ready";
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, TouchOnly, ::testing::Values("EN", "ZH_CN", "ZH_TW"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return info.param; });

// A desktop window of any shape only letterboxes: a resize is no turn of a phone.
TEST(TouchOnlyDesktop, AWideWindowIsNotAPhoneHeldSideways) {
    GameHarness game;
    // The size is changed first and the event then handed straight to the window, so the test does
    // not depend on SDL queueing one itself.
    SDL_SetWindowSize(game.runtime().window().sdl(), 1920, 1080);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    game.runtime().window().DispatchEvent(e);
    game.Frames(2);
    EXPECT_FALSE(game.runtime().window().sideways());
    EXPECT_FALSE(game.IsShown("TurnPhoneNotice"));
}

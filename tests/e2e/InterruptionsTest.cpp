// Every moment a player can be in, met by every interruption a phone deals out: the back key (or gesture),
// the window losing focus (a call, a notification, another app) or being minimised (the page hidden), and the
// HUD's pause button where it shows. The game must come back to the same moment, or to the pause menu over
// it: no play under an overlay, no second spawn routine or countdown, nothing paid or used twice.

#include <SDL.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ads/AdsService.h"
#include "engine/audio/AudioDevice.h"
#include "engine/ui/Canvas.h"
#include "game/gameplay/Food.h"
#include "game/menus/LevelCompleteMenu.h"
#include "game/menus/MenuManager.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

// A backend that takes the connection and never answers: the login waits for as long as the test looks.
class SilentServer {
  public:
    // The zeroed address asks for port 0, so the system picks a free port and parallel runs do not
    // collide. Nothing here calls accept: the listen backlog completes the connection by itself,
    // the client sends its request, and no reply comes.
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        // The order counts: bind takes the port, listen opens it, and getsockname then reads back
        // which one it was. The chain stops at its first failure. ADD_FAILURE marks the test as
        // failed but lets the constructor run on, since a fatal ASSERT cannot be used in a
        // constructor.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "no loopback socket for the silent server";
        port_ = ntohs(address.sin_port);
    }
    // A descriptor of -1 means the socket never opened, so there is nothing to close.
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    int fd_ = -1;
    int port_ = 0;
};

enum class Interruption { BackKey, FocusLost, Minimised, PageHidden, Sideways, PauseButton };

// The result becomes part of a test name, so keep it to letters and digits, and different for each
// value. The switch has no default, which lets a compiler warn when a new interruption has no
// name; the empty string after it only closes the path.
const char* NameOf(Interruption i) {
    switch (i) {
        case Interruption::BackKey:
            return "BackKey";
        case Interruption::FocusLost:
            return "FocusLost";
        case Interruption::Minimised:
            return "Minimised";
        case Interruption::PageHidden:
            return "PageHidden";
        case Interruption::Sideways:
            return "Sideways";
        case Interruption::PauseButton:
            return "PauseButton";
    }
    return "";
}

// GoogleTest finds this overload through the namespace of the type and prints the name in failure
// messages, so it has to stay in the same namespace as the enum.
void PrintTo(Interruption i, std::ostream* os) {
    *os << NameOf(i);
}

// Moment holds a function taking the fixture, and the fixture is parameterised by Moment, so one
// of them must be declared ahead.
class Interruptions;

// One row of the table below: how to get to a moment and what has to hold there. The two flags
// default to false, so a row names them only when the round is in play.
struct Moment {
    const char* name;
    /// Brings a fresh game to the moment.
    std::function<void(Interruptions&)> reach;
    /// The top of the menu stack at the moment ("Video" for the rewarded video over the game-over menu).
    const char* top;
    /// Where the back key takes the player from there.
    const char* afterBack;
    /// The round is in play (countdown or food): an interruption puts it on hold under the pause menu.
    bool roundInPlay = false;
    /// The HUD's pause button takes a tap at this moment.
    bool pauseButtonShown = false;
};

// Fixture for one moment met by one interruption. GoogleTest builds a new one for each test, so
// the server, the game and the counters are never shared between cases. The ways to the moments
// build on one another, and they are public because the table takes their addresses.
class Interruptions : public ::testing::TestWithParam<std::tuple<Moment, Interruption>> {
  public:
    // Options() runs while the fixture is still being built and reads the server's port, so server
    // must be declared before game.
    Interruptions() : game(Options()) {}

    app::SharedAssets& a() { return *game.runtime().assets(); }
    engine::Scene& scene() { return game.runtime().scene(); }
    game::UserModel& user() { return a().playerPrefSO.userModel(); }

    GameHarness::Options Options() {
        GameHarness::Options options;
        options.serverUrl = server.url();
        // The hook counts events from outside the game's own objects, through a probe placed in
        // the scene before the first frame.
        options.beforeFirstFrame = [this](app::GameRuntime& runtime) {
            app::SharedAssets& assets = *runtime.assets();
            engine::GameObject& probe = runtime.scene().CreateObject("ChannelProbe");
            // The probe is switched on only after its three listeners are attached, so its
            // activation finds all of them in place.
            probe.SetActive(false);
            app::Listen(probe, assets.startSpawnFoodEvent, [this] { ++spawns; });
            app::Listen(probe, assets.startCountdownEvent, [this] { ++countdowns; });
            app::Listen(probe, assets.revivePlayerEvent, [this] { ++revives; });
            probe.SetActive(true);
        };
        return options;
    }

    // The video is asked about first because it plays over the menus without being on their stack:
    // during it the stack would still name the menu below. An empty stack gives an empty string.
    std::string Top() {
        if (game.runtime().ads().IsShowing()) return "Video";
        auto* manager = scene().Find("MenuManager")->GetComponent<game::MenuManager>();
        return manager->openedMenus().empty() ? "" : std::string(manager->openedMenus().back());
    }
    // Counts foods that are active together with all their parents, so those switched off do not
    // count. The list is emptied for each root, or foods found under one root could be counted
    // again under the next.
    int FallingFoods() {
        int count = 0;
        std::vector<game::Food*> foods;
        for (int i = 0; i < scene().rootCount(); ++i) {
            foods.clear();
            scene().GetRoot(i)->GetComponentsInChildren(foods);
            for (const game::Food* food : foods)
                if (food->gameObject().activeInHierarchy()) ++count;
        }
        return count;
    }
    engine::Vector2 PauseButtonCentre() {
        // Without a button the centre becomes a point outside the screen, which keeps the hit test
        // from landing on something by chance.
        const engine::GameObject* button = game.Find("InGameUi/PauseButton");
        if (!button) return {-1.0f, -1.0f};
        const engine::Rect r = game.runtime().canvas().GetScreenRect(*button);
        return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
    // Being shown is not enough: an overlay may lie over the button. Only the topmost object at
    // its centre gets the tap, so that object's name decides.
    bool PauseButtonTakesTaps() {
        const engine::GameObject* hit = game.TopmostAt(PauseButtonCentre());
        return hit && hit->name == "PauseButton";
    }

    // The phone turned; half a second passes in each position.
    void Turn(SDL_DisplayOrientation orientation) {
        game.SendOrientation(orientation);
        game.Frames(30);
    }
    // Plays the interruption to its end: the window events and the turn come with their return, so
    // the caller sees the game after the player is back. The back key and the pause button are
    // single presses with nothing to undo.
    void Interrupt(Interruption how) {
        switch (how) {
            case Interruption::BackKey:
                return game.PressBack();
            case Interruption::FocusLost:
                // Loss and return arrive with no frame between them. The game has to react to the
                // events themselves and cannot count on a frame drawn while it was away.
                game.SendWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
                game.SendWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
                return game.Frames(2);
            case Interruption::Minimised:
                game.SendWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
                game.SendWindowEvent(SDL_WINDOWEVENT_RESTORED);
                return game.Frames(2);
            case Interruption::PageHidden:  // what the browser's page tells when another tab comes in front
                game.SendWindowEvent(SDL_WINDOWEVENT_HIDDEN);
                game.SendWindowEvent(SDL_WINDOWEVENT_SHOWN);
                return game.Frames(2);
            case Interruption::Sideways:
                Turn(SDL_ORIENTATION_LANDSCAPE);
                EXPECT_TRUE(game.IsShown("TurnPhoneNotice")) << "nothing asks to turn the phone back";
                // The notice itself must be the topmost object at a point low on the screen,
                // otherwise a tap there would reach the game beneath it.
                EXPECT_EQ(game.TopmostAt({540, 1700}), game.Find("TurnPhoneNotice"))
                    << "the notice takes the taps";
                Turn(SDL_ORIENTATION_PORTRAIT);
                EXPECT_FALSE(game.IsShown("TurnPhoneNotice"));
                return;
            case Interruption::PauseButton:
                return game.Tap(PauseButtonCentre());
        }
    }

    // The ways to the moments.
    void Tutorial() {
        game.Click("StartMenu/PlayButton");
        // An ASSERT in a helper leaves only that helper, and the ways built on it carry on. The
        // test body therefore checks for a fatal failure once the whole way has run.
        ASSERT_TRUE(game.IsShown("TutorialTapArea"));
    }
    // Stops 0.6 s after the tutorial is dismissed, while the countdown still runs.
    void Countdown() {
        Tutorial();
        game.Click("TutorialTapArea");
        game.Advance(0.6);
    }
    // 0.6 s from Countdown plus 1.4 s makes 2.0 s, past the end of the countdown, so exactly one
    // spawn routine must have started by then.
    void Round() {
        Countdown();
        game.Advance(1.4);
        ASSERT_EQ(spawns, 1);
    }
    void Paused() {
        Round();
        game.PressBack();
    }
    void SettingsOverThePause() {
        Paused();
        game.Click("PauseSettingsButton");
    }
    // Raises the event a lost round would raise instead of playing to a loss, and stops as soon as
    // the menu shows, with the revive offer still running.
    void GameOver() {
        Round();
        a().gameOverEvent.Raise();
        ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("GameOverMenu"); }));
    }
    // Videos ready at once, watched to the end in four seconds (the scene's ads front is the assembly's).
    void WithAds() {
        // Starts from the settings in force and changes three of them, so the others keep their
        // values.
        engine::AdsSettings settings = game.runtime().ads().settings();
        settings.outcome = engine::AdOutcome::Finish;
        settings.readyDelaySeconds = 0.0;
        settings.videoSeconds = 4.0;
        game.runtime().ads().SetSettings(settings);
        game.Frames(2);
    }
    void Video() {
        // The ad settings come before the loss, so the offer already finds a video that is ready.
        WithAds();
        GameOver();
        game.Click("ReviveButton");
        ASSERT_TRUE(game.AdvanceUntil(3.0, [&] { return game.runtime().ads().IsShowing(); }));
        // At the harness's 30 frames to half a second, ten frames are about 0.17 s: well inside
        // the four-second video, so the interruption meets it playing.
        game.Frames(10);
    }
    void GameOverWithoutOffer() {
        GameOver();
        // 5.5 s outlasts the revive offer, and the menu must still give the player a way on.
        game.Advance(5.5);
        ASSERT_TRUE(game.IsShown("RetryButton"));
    }
    void LevelComplete() {
        Round();
        a().levelCompleteEvent.Raise();
        ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("LevelCompleteMenu"); }));
        game.Frames(6);  // the gold is counting up, the coins are in flight
    }
    void ReviewPrompt() {
        // A phone whose store app takes the review link.
        game.Find("LevelCompleteMenu")->GetComponent<game::LevelCompleteMenu>()->hasStoreApp = [] {
            return true;
        };
        // The stage is unlocked and selected before Play is pressed, so the round that gets
        // completed is the one whose Next button leads to the review prompt.
        user().unlocked_stage = 2;
        a().gameStateSO.SelectStage(game::GameMode::Normal, 2);
        Round();
        a().levelCompleteEvent.Raise();
        ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("NextStageButton"); }));
        game.Click("NextStageButton");
        ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("AskReviewMenu"); }));
    }
    // Gold is set first so that the spin can be paid for. One second after the press the roll is
    // still turning; GachaReveal waits 1.9 s more, 2.9 s in all, to see the prize.
    void GachaRoll() {
        user().gold = 5000;
        a().openMenuEvent.Raise(a().gachaMenuID.Value);
        game.Frames(1);
        game.Click("SpinButton");
        game.Advance(1.0);
    }
    void GachaReveal() {
        GachaRoll();
        game.Advance(1.9);
        ASSERT_TRUE(game.IsShown("GachaMenu/Reveal"));
    }
    // The login goes to the silent server, so the blocker stays up for the whole test instead of
    // vanishing with an answer.
    void LoginWaiting() {
        a().openMenuEvent.Raise(a().accountMenuID.Value);
        game.Frames(1);
        game.Click("MobileInput");
        game.Type("5550123");
        game.Click("LoginButton");
        ASSERT_TRUE(game.IsShown("Blocker"));
    }
    // The server's copy differs from the local one in gold and save id, and has to be in place
    // before the menu opens. An interruption that silently chose it would change the gold to 900
    // and fail the gold check.
    void DataChoice() {
        game::UserModel server = user();
        server.gold = 900;
        server.save_id = "another-device";
        a().gameStateSO.tempServerUserModel = std::make_shared<game::UserModel>(server);
        a().openMenuEvent.Raise(a().syncDataMenuID.Value);
        game.Frames(1);
    }

    SilentServer server;
    GameHarness game;
    int spawns = 0;
    int countdowns = 0;
    int revives = 0;
};

// Columns: name, way there, top of the stack, top after the back key, then the two flags. Where
// the third and fourth agree, as for GachaRoll, the back key must change nothing; once the prize
// is revealed it leads to StartMenu.
const Moment MOMENTS[] = {
    {"Tutorial", &Interruptions::Tutorial, "TutorialMenu", "InGameUi"},
    {"Countdown", &Interruptions::Countdown, "InGameUi", "PauseMenu", true, true},
    {"Round", &Interruptions::Round, "InGameUi", "PauseMenu", true, true},
    {"PauseMenu", &Interruptions::Paused, "PauseMenu", "InGameUi"},
    {"SettingsOverThePause", &Interruptions::SettingsOverThePause, "SettingsMenu", "PauseMenu"},
    {"ReviveOffer", &Interruptions::GameOver, "GameOverMenu", "GameOverMenu"},
    {"RewardedVideo", &Interruptions::Video, "Video", "Video"},
    {"GameOver", &Interruptions::GameOverWithoutOffer, "GameOverMenu", "GameOverMenu"},
    {"LevelCompleteCountingUp", &Interruptions::LevelComplete, "LevelCompleteMenu", "LevelCompleteMenu"},
    {"ReviewPrompt", &Interruptions::ReviewPrompt, "AskReviewMenu", "LevelCompleteMenu"},
    {"GachaRoll", &Interruptions::GachaRoll, "GachaMenu", "GachaMenu"},
    {"GachaReveal", &Interruptions::GachaReveal, "GachaMenu", "StartMenu"},
    {"LoginWaitingForAnAnswer", &Interruptions::LoginWaiting, "Blocker", "Blocker"},
    {"DataChoice", &Interruptions::DataChoice, "SyncDataMenu", "SyncDataMenu"},
};

void PrintTo(const Moment& m, std::ostream* os) {
    *os << m.name;
}

// Pairs every moment with five interruptions and adds the pause button only where it can be
// tapped: 14 moments by 5 is 70, plus Countdown and Round with the button, 72 cases.
std::vector<std::tuple<Moment, Interruption>> Cases() {
    std::vector<std::tuple<Moment, Interruption>> cases;
    for (const Moment& m : MOMENTS)
        for (Interruption i : {Interruption::BackKey, Interruption::FocusLost, Interruption::Minimised,
                               Interruption::PageHidden, Interruption::Sideways, Interruption::PauseButton})
            if (i != Interruption::PauseButton || m.pauseButtonShown) cases.emplace_back(m, i);
    return cases;
}

}  // namespace

TEST_P(Interruptions, ComeBackToTheSameMomentOrToThePauseMenuOverIt) {
    const auto& [moment, how] = GetParam();
    moment.reach(*this);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Top(), moment.top) << "the way to the moment went wrong";
    EXPECT_EQ(game.IsShown("InGameUi") && PauseButtonTakesTaps(), moment.pauseButtonShown)
        << "the pause button takes taps exactly while the round is in play";
    // The baselines are read after the way to the moment, so whatever getting there cost or
    // started is not blamed on the interruption.
    const std::int64_t gold = user().gold;
    const bool canRevive = a().gameStateSO.canRevive;
    const std::size_t owned = user().user_equips.size();
    const int spawnsBefore = spawns;
    const int countdownsBefore = countdowns;

    Interrupt(how);

    // The back key follows the table; any other interruption leaves the top alone unless the round
    // was in play. So Round with FocusLost expects PauseMenu, while SettingsOverThePause with
    // FocusLost still expects SettingsMenu.
    std::string expected = moment.top;
    if (how == Interruption::BackKey)
        expected = moment.afterBack;
    else if (moment.roundInPlay)
        expected = "PauseMenu";
    EXPECT_EQ(Top(), expected);
    EXPECT_EQ(user().gold, gold) << "gold paid or charged by the interruption";
    EXPECT_EQ(user().user_equips.size(), owned);
    // Two cases are left out: back in play, where food should fall, and the video, which ends in a
    // revive. The std::string makes this compare text and not pointers.
    if (expected != "InGameUi" && expected != "Video" && moment.top != std::string("Video")) {
        // Whatever is over the field now, nothing falls under it, however long the player looks.
        game.Advance(2.5);
        // The 2.5 s just waited are longer than the 1.5 s a resume needs to reach its spawn, so a
        // countdown started by mistake would have shown itself.
        EXPECT_EQ(FallingFoods(), 0) << "food falls under " << Top();
        EXPECT_EQ(spawns, spawnsBefore) << "the spawning started under " << Top();
        EXPECT_EQ(countdowns, countdownsBefore) << "a countdown started under " << Top();
        EXPECT_EQ(a().gameStateSO.canRevive, canRevive);
    }
    // The flag matters: the back key on Settings also lands on PauseMenu, but only an interrupted
    // countdown or round is resumed here.
    if (expected == "PauseMenu" && moment.roundInPlay) {
        // Resume: one countdown, then one spawn routine: the round's usual pace of food.
        game.Click("ResumeButton");
        game.Advance(1.5);
        // From Round the count goes from 1 to 2, from Countdown from 0 to 1; a second routine
        // would add one more.
        EXPECT_EQ(spawns, spawnsBefore + 1);
        game.Advance(2.5);
        EXPECT_GT(FallingFoods(), 0) << "play did not go on";
        EXPECT_LE(FallingFoods(), 6) << "more than one spawn routine drops food";
    }
    if (moment.top == std::string("Video")) {
        // The video plays on to its end, and the revive it pays for comes once.
        ASSERT_TRUE(game.AdvanceUntil(6.0, [&] { return !game.runtime().ads().IsShowing(); }));
        // Two frames let the finished video hand over its revive before it is counted.
        game.Frames(2);
        EXPECT_EQ(revives, 1);
        EXPECT_EQ(Top(), "InGameUi");
        EXPECT_FALSE(a().gameStateSO.canRevive);
    }
}

// Joins the two names into one such as Round_BackKey. GoogleTest accepts only letters, digits and
// underscores here and needs each name to be unique.
INSTANTIATE_TEST_SUITE_P(EveryMoment, Interruptions, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::tuple<Moment, Interruption>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    NameOf(std::get<1>(info.param));
                         });

// The two faults players met, named.
class NamedInterruptions : public Interruptions {};

// A TEST_F on a parameterised fixture has no parameter, so nothing used here may call GetParam.
TEST_F(NamedInterruptions, FocusLostOverTheTutorialLeavesTheTutorialUpAndNoFoodFalls) {
    Tutorial();
    Interrupt(Interruption::FocusLost);
    EXPECT_EQ(Top(), "TutorialMenu");
    // The button should not be there. If a pause menu did come up, the test taps Resume as a
    // player would, which would set food falling under the tutorial.
    if (game.IsShown("ResumeButton")) game.Click("ResumeButton");
    game.Advance(2.5);
    EXPECT_EQ(FallingFoods(), 0) << "food falls under the tutorial";
    game.Click("TutorialTapArea");
    // 1.5 s for the countdown and 2.5 s of play, enough for a doubled routine to show in both
    // counts.
    game.Advance(1.5 + 2.5);
    EXPECT_EQ(spawns, 1) << "two spawn routines";
    EXPECT_LE(FallingFoods(), 6) << "foods come in pairs";
}

TEST_F(NamedInterruptions, FocusLostOverSettingsFromThePauseKeepsSettingsOverThePause) {
    SettingsOverThePause();
    Interrupt(Interruption::FocusLost);
    EXPECT_EQ(Top(), "SettingsMenu");
    if (game.IsShown("ResumeButton")) game.Click("ResumeButton");
    game.Advance(2.5);
    EXPECT_EQ(FallingFoods(), 0) << "food falls under Settings";
    // Going back from Settings must uncover the pause menu, which shows that it was kept on the
    // stack beneath.
    game.PressBack();
    EXPECT_EQ(Top(), "PauseMenu");
}

TEST_F(NamedInterruptions, TheSoundHoldsWhileTheGameIsAwayAndGoesOnWhenItIsBack) {
    Round();
    // Each way of leaving is paired with its own return, and the sound must follow the event
    // itself, with no frame run in between.
    for (const auto& [away, back] : {std::pair{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                                     std::pair{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                                     std::pair{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}}) {
        game.SendWindowEvent(away);
        EXPECT_TRUE(game.runtime().audio().paused()) << "at once, before any frame";
        game.SendWindowEvent(back);
        EXPECT_FALSE(game.runtime().audio().paused());
        game.Frames(1);
    }
}

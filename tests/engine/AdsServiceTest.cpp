/*
 * Drives the ad service through whole video lifecycles on simulated frames and checks which
 * notifications arrive, in which order and on which frame. Most tests share a fixture that builds
 * the service, records its listener calls as strings and advances it one frame at a time, through
 * the overlay while a video shows and through the plain update otherwise. A service has to be
 * made, then initialised, then updated once before a video can play. Notifications come out on a
 * later frame than the Show that caused them, so the tests step a frame before reading the record.
 * The last tests open a headless window to check event routing and the drawn pixels.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ads/AdsService.h"
#include "tests/support/TestData.h"

using namespace engine;

namespace {

constexpr float DT = 1.0f / 60.0f;

// Turns each callback into one string, so a test can compare order and content with a single
// vector. The error text is left out, which keeps the expectations independent of its wording.
class Recorder : public AdsListener {
  public:
    void OnAdReady(std::string_view p) override { events.push_back("ready " + std::string(p)); }
    void OnAdError(std::string_view) override { events.push_back("error"); }
    void OnAdStarted(std::string_view p) override { events.push_back("start " + std::string(p)); }
    void OnAdFinished(std::string_view p, ShowResult r) override {
        events.push_back("finish " + std::string(p) + " " + ShowResultName(r));
    }
    // Hands over the record and leaves it empty, so the next comparison sees only what arrived
    // since this call.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Coordinates are cut to whole pixels because SDL stores them as integers. Passing
// SDL_TOUCH_MOUSEID as which marks the event as the mouse copy SDL makes of a touch.
SDL_Event Mouse(Uint32 type, float x, float y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = static_cast<int>(x);
    e.button.y = static_cast<int>(y);
    return e;
}

SDL_Event Key(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    return e;
}

// In canvas pixels. Tests without a window pass it on directly; with a connected window it must
// first go through CanvasToWindow.
const Vector2 BUTTON_CENTRE{AdsService::BUTTON_RECT.x + AdsService::BUTTON_RECT.w / 2,
                            AdsService::BUTTON_RECT.y + AdsService::BUTTON_RECT.h / 2};

class AdsServiceTest : public testing::Test {
  protected:
    // Replaces any earlier service, so the recorder and the callback have to be attached again
    // each time. The recorded events and showingChanges belong to the fixture and carry over.
    void Make(AdsSettings settings) {
        ads = std::make_unique<AdsService>(std::move(settings));
        ads->AddListener(recorder);
        ads->OnShowingChanged = [this](bool showing) { showingChanges.push_back(showing); };
    }
    // The 2 s video is 120 frames of DT. With the default delay of 0 a video is ready after one
    // Update.
    AdsSettings Settings(AdOutcome outcome, double readyDelay = 0.0) {
        AdsSettings s;
        s.outcome = outcome;
        s.readyDelaySeconds = readyDelay;
        s.videoSeconds = 2.0;
        return s;
    }
    // The app's frame loop, with no game scene.
    void Frame(float dt = DT) {
        // The branch is picked at the start of the frame, so exactly one of the two calls runs.
        // When a video ends inside TickOverlay, the loading of the next one has to wait for the
        // Update of the following frame.
        if (ads->IsShowing())
            ads->TickOverlay(dt, nullptr);
        else
            ads->Update(dt);
    }
    void RunFor(double seconds) {
        // Rounds to the nearest frame count. DT as a float is slightly above 1/60, so 0.9 / DT
        // falls just under 54 and plain truncation would run 53 frames.
        for (int i = 0, n = static_cast<int>(seconds / DT + 0.5); i < n; ++i)
            Frame();
    }
    // Usable only while the overlay shows, since both halves must be swallowed. The tap takes
    // effect on the next Frame, not here.
    void Click(Vector2 at) {
        EXPECT_TRUE(ads->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, at.x, at.y)));
        EXPECT_TRUE(ads->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, at.x, at.y)));
    }
    // Initialised with a video ready and the ready notifications taken.
    void StartReady(AdOutcome outcome) {
        // A failed ASSERT in this helper leaves only the helper; the calling test goes on.
        Make(Settings(outcome));
        ads->Initialize("3512345");
        Frame();
        ASSERT_TRUE(ads->IsReady("rewardedVideo"));
        recorder.Take();
    }

    // Declared before the service, so it is destroyed after it and outlives its own registration
    // as a listener.
    Recorder recorder;
    std::unique_ptr<AdsService> ads;
    std::vector<bool> showingChanges;
};

}  // namespace

TEST_F(AdsServiceTest, AVideoBecomesReadyOnlyAfterTheDelayFromInitialize) {
    Make(Settings(AdOutcome::Finish, 1.0));
    // Time spent before Initialize must not count towards the 1 s delay, or the video would be
    // ready straight after the call.
    RunFor(2.0);
    EXPECT_FALSE(ads->IsReady()) << "nothing loads before Initialize";
    ads->Initialize("3512345");
    EXPECT_TRUE(recorder.events.empty());
    // 54 frames are 0.9 s, short of the delay; the 9 frames further down bring the total to 63, or
    // 1.05 s.
    RunFor(0.9);
    EXPECT_FALSE(ads->IsReady());
    EXPECT_TRUE(recorder.events.empty());
    RunFor(0.15);
    EXPECT_TRUE(ads->IsReady());
    EXPECT_TRUE(ads->IsReady("rewardedVideo"));
    EXPECT_FALSE(ads->IsReady("interstitial")) << "not a placement of the game";
    EXPECT_EQ(recorder.Take(), (Events{"ready video", "ready rewardedVideo"}));
    RunFor(1.0);
    EXPECT_TRUE(recorder.events.empty()) << "ready is told once";
}

TEST_F(AdsServiceTest, ANegativeDelayIsNeverReadyAndShowFailsAfterwards) {
    Make(Settings(AdOutcome::Finish, -1.0));
    ads->Initialize("3512345");
    // 1800 frames without a video: a negative delay means never, not at once.
    RunFor(30.0);
    EXPECT_FALSE(ads->IsReady());
    ads->Show("rewardedVideo");
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_TRUE(recorder.events.empty()) << "nothing is delivered inside Show";
    // No overlay came up, so this frame goes through Update, which delivers the queued error and
    // then the Failed finish.
    Frame();
    EXPECT_EQ(recorder.Take(), (Events{"error", "finish rewardedVideo Failed"}));
}

TEST_F(AdsServiceTest, AMalformedGameIdIsAnErrorAndASecondInitializeIsIgnored) {
    Make(Settings(AdOutcome::Finish));
    ads->Initialize("35-12345");
    EXPECT_FALSE(ads->isInitialized());
    Frame();
    EXPECT_EQ(recorder.Take(), (Events{"error"}));
    EXPECT_FALSE(ads->IsReady());

    // The refused id must not block a correct one. Two calls in a row may still give just one pair
    // of ready events.
    ads->Initialize("3512345");
    ads->Initialize("3512345");
    Frame();
    EXPECT_EQ(recorder.Take(), (Events{"ready video", "ready rewardedVideo"}));
}

TEST_F(AdsServiceTest, EachOutcomeEndsTheVideoOnceOnTheOverlayTicks) {
    struct Case {
        AdOutcome outcome;
        bool covers;       // the overlay shows
        double endsAfter;  // seconds of overlay ticks until the finish
        const char* result;
    };
    const Case cases[] = {
        {AdOutcome::Finish, true, 2.0, "Finished"},
        {AdOutcome::Skip, true, 1.0, "Skipped"},
        {AdOutcome::Fail, false, 0.0, "Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AdOutcomeName(c.outcome));
        // StartReady does not clear this list, so the changes of the previous case would otherwise
        // be counted here.
        showingChanges.clear();
        StartReady(c.outcome);
        ads->Show("rewardedVideo");
        EXPECT_TRUE(recorder.events.empty()) << "nothing is delivered inside Show";
        EXPECT_EQ(ads->IsShowing(), c.covers);
        // A failing video never covers the screen, so there are no overlay ticks to step through
        // and the rest of the loop does not apply.
        if (!c.covers) {
            Frame();
            EXPECT_EQ(recorder.Take(), (Events{"error", "finish rewardedVideo Failed"}));
            EXPECT_TRUE(showingChanges.empty());
            EXPECT_TRUE(ads->IsReady()) << "a video that never played is still there";
            continue;
        }
        EXPECT_FALSE(ads->IsReady()) << "the video is in use";
        Frame();
        EXPECT_EQ(recorder.Take(), (Events{"start rewardedVideo"}));
        // One frame has run and one follows, hence the two frames taken off. For Finish that is 1
        // + 118 + 1 = 120 frames, or 2 s; for Skip 1 + 58 + 1 = 60, half of the video. The end
        // must fall on exactly the last of them.
        RunFor(c.endsAfter - 2 * DT);
        EXPECT_TRUE(ads->IsShowing());
        EXPECT_TRUE(recorder.events.empty());
        Frame();
        EXPECT_FALSE(ads->IsShowing());
        EXPECT_EQ(recorder.Take(), (Events{std::string("finish rewardedVideo ") + c.result}));
        EXPECT_EQ(showingChanges, (std::vector<bool>{true, false}));
        // The next video loads after the delay (0 here), and nothing else arrives.
        RunFor(1.0);
        EXPECT_EQ(recorder.Take(), (Events{"ready video", "ready rewardedVideo"}));
        EXPECT_TRUE(ads->IsReady());
    }
}

TEST_F(AdsServiceTest, ShowThatCannotPlayReportsAnErrorAndAFailedFinishNextFrame) {
    Make(Settings(AdOutcome::Finish));
    // Show without an argument reports its failure under the placement "video".
    ads->Show();
    Frame();
    EXPECT_EQ(recorder.Take(), (Events{"error", "finish video Failed"})) << "before Initialize";

    ads->Initialize("3512345");
    Frame();
    // Drops the ready pair, so the next comparison holds only the failure.
    recorder.Take();
    ads->Show("interstitial");
    Frame();
    EXPECT_EQ(recorder.Take(), (Events{"error", "finish interstitial Failed"})) << "unknown placement";

    // Both requests name the same placement, so the event strings cannot tell them apart. The
    // order shows it: the first starts, the second fails, and the overlay is still up afterwards.
    ads->Show("rewardedVideo");
    ads->Show("rewardedVideo");
    EXPECT_TRUE(recorder.events.empty());
    Frame();
    EXPECT_EQ(recorder.Take(), (Events{"start rewardedVideo", "error", "finish rewardedVideo Failed"}))
        << "a second Show while one plays fails; the first one goes on";
    EXPECT_TRUE(ads->IsShowing());
}

TEST_F(AdsServiceTest, InteractiveSkipDuringTheCountdownAndCloseAfterIt) {
    StartReady(AdOutcome::Interactive);
    ads->Show("rewardedVideo");
    Frame();
    recorder.Take();
    // With the frame before it this is about 0.52 s into a 2 s video, well inside the countdown.
    RunFor(0.5);
    // A press that slides off the button, a click elsewhere and the back key do not skip.
    EXPECT_TRUE(ads->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, BUTTON_CENTRE.x, BUTTON_CENTRE.y)));
    EXPECT_TRUE(ads->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 100.0f, 100.0f)));
    Click({540.0f, 300.0f});
    EXPECT_TRUE(ads->HandleEvent(Key(SDL_SCANCODE_ESCAPE)));
    Frame();
    EXPECT_TRUE(ads->IsShowing());
    Click(BUTTON_CENTRE);
    EXPECT_TRUE(ads->IsShowing()) << "taps are read on the overlay's tick";
    Frame();
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_EQ(recorder.Take(), (Events{"finish rewardedVideo Skipped"}));

    // Watched to the end, it waits for Close however long it takes.
    RunFor(0.1);
    // The six frames above loaded the next video; its ready events are dropped here.
    recorder.Take();
    ads->Show("rewardedVideo");
    // 120 ticks reach the end of the video exactly. From there on only Close or the back key
    // finishes it.
    RunFor(2.0);
    EXPECT_TRUE(ads->awaitingClose());
    RunFor(10.0);
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_EQ(recorder.Take(), (Events{"start rewardedVideo"}));
    // The same spot that skipped the first video now closes this one. The result depends on
    // whether the countdown has run out, not on where the tap lands.
    Click(BUTTON_CENTRE);
    Frame();
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_EQ(recorder.Take(), (Events{"finish rewardedVideo Finished"}));

    // The back key closes an ended video too.
    RunFor(0.1);
    ads->Show("rewardedVideo");
    RunFor(2.1);
    ads->HandleEvent(Key(SDL_SCANCODE_ESCAPE));
    Frame();
    EXPECT_FALSE(ads->IsShowing());
    // Only the last entry is compared, because the ready pair and the start of this video are
    // still in the record.
    EXPECT_EQ(recorder.events.back(), "finish rewardedVideo Finished");
}

TEST_F(AdsServiceTest, TheOverlaySwallowsInputOnlyWhileItShowsAndReadsFingersOnce) {
    StartReady(AdOutcome::Interactive);
    // With no video showing, events must be passed on, or the game would get no input.
    EXPECT_FALSE(ads->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10)));
    EXPECT_FALSE(ads->HandleEvent(Key(SDL_SCANCODE_ESCAPE)));
    ads->Show("rewardedVideo");
    Frame();

    // SDL's mouse copy of a touch is swallowed but not read; the finger is the tap.
    ads->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
    // SDL gives finger positions as fractions from 0 to 1, so the canvas point is divided by the
    // 1080 by 1920 canvas.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = BUTTON_CENTRE.x / 1080.0f;
    finger.tfinger.y = BUTTON_CENTRE.y / 1920.0f;
    EXPECT_TRUE(ads->HandleEvent(finger));
    // This copied release comes between the finger's press and its release, and away from the
    // button. If it were read, it would count as sliding off and the skip would be lost.
    ads->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID));
    finger.type = SDL_FINGERUP;
    EXPECT_TRUE(ads->HandleEvent(finger));
    Frame();
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_EQ(recorder.Take(), (Events{"start rewardedVideo", "finish rewardedVideo Skipped"}));
}

TEST_F(AdsServiceTest, ListenersMayLeaveAndShowWhileBeingNotified) {
    // Changes the listener list and asks for another video from inside the finish callback. It
    // does not recurse, because Show delivers nothing itself and the listener is already removed
    // when the failure goes out.
    struct Leaver : Recorder {
        AdsService* ads = nullptr;
        void OnAdFinished(std::string_view p, ShowResult r) override {
            Recorder::OnAdFinished(p, r);
            ads->RemoveListener(*this);
            ads->Show("rewardedVideo");  // Failed: the next video is not loaded yet
        }
    };
    StartReady(AdOutcome::Finish);
    Leaver leaver;
    leaver.ads = ads.get();
    // Make registered the recorder first. Taking it out and adding it again puts the leaver ahead
    // of it, and the listener after a removed one is the one a careless loop would skip.
    ads->RemoveListener(recorder);
    ads->AddListener(leaver);
    ads->AddListener(recorder);
    ads->Show("rewardedVideo");
    RunFor(2.0);
    EXPECT_EQ(leaver.Take(), (Events{"start rewardedVideo", "finish rewardedVideo Finished"}));
    EXPECT_EQ(recorder.Take(), (Events{"start rewardedVideo", "finish rewardedVideo Finished"}))
        << "a listener leaving does not cost the next one its call";
    // The Show made inside the callback fails on this frame, and only then does the next video
    // load, so the error pair comes before the ready pair.
    Frame();
    EXPECT_TRUE(leaver.events.empty());
    EXPECT_EQ(recorder.Take(),
              (Events{"error", "finish rewardedVideo Failed", "ready video", "ready rewardedVideo"}));
}

namespace {

class FrameCounter : public Component {
  public:
    int updates = 0;

  protected:
    void Update(float) override { ++updates; }
};

}  // namespace

TEST_F(AdsServiceTest, TheGameSceneIsSuspendedWhileAVideoShows) {
    StartReady(AdOutcome::Finish);
    Scene scene;
    FrameCounter& counter = scene.CreateObject("counter").AddComponent<FrameCounter>();
    // Mirrors the fixture's Frame but also ticks the scene, and only on frames that begin without
    // a video.
    auto loop = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            if (ads->IsShowing()) {
                ads->TickOverlay(DT, nullptr);
            } else {
                ads->Update(DT);
                scene.Tick(DT);
            }
        }
    };
    loop(30);
    EXPECT_EQ(counter.updates, 30);
    const double before = scene.clock().Time();

    ads->Show("rewardedVideo");
    loop(60);  // 1 s of the 2 s video
    EXPECT_EQ(counter.updates, 30);
    EXPECT_DOUBLE_EQ(scene.clock().Time(), before) << "no game time passes under the video";
    // 60 ticks finish the video. The frame that ends it still belongs to the overlay, so only the
    // 61st pass reaches the scene and the count goes from 30 to 31.
    loop(61);  // to the end of the video, then one game frame
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_EQ(counter.updates, 31);
    EXPECT_NEAR(scene.clock().Time(), before + DT, 1e-6);
}

namespace {

// Works with a real window and renderer and no listener. The service is declared after the window,
// so it is destroyed first.
class HeadlessAds : public testing::Test {
  protected:
    void SetUp() override {
        WindowSettings settings;
        settings.headless = true;
        std::string error;
        const engine::Status opened = window.Open(settings);
        ASSERT_TRUE(opened) << opened.error().message;
        AdsSettings s;
        s.outcome = AdOutcome::Interactive;
        s.readyDelaySeconds = 0.0;
        s.videoSeconds = 5.0;
        ads = std::make_unique<AdsService>(s);
        ads->Initialize("3512345");
        // With a delay of 0 this one Update loads the video, so each test can call Show at once.
        ads->Update(DT);
    }
    Window window;
    std::unique_ptr<AdsService> ads;
};

}  // namespace

TEST_F(HeadlessAds, ConnectedToTheWindowItKeepsPointerEventsFromLaterHandlers) {
    // Connected before the game's handler is added, because the service can only keep events from
    // handlers that come after it.
    ads->ConnectWindow(window);
    int gameSaw = 0;
    window.AddEventHandler([&](const SDL_Event& e) {
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) ++gameSaw;
        return false;
    });
    // Window events carry window coordinates, so the button centre is converted here and the
    // service has to map it back to the canvas.
    const Vector2 at = window.letterbox().CanvasToWindow(BUTTON_CENTRE);
    const SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, at.x, at.y);
    const SDL_Event up = Mouse(SDL_MOUSEBUTTONUP, at.x, at.y);
    window.DispatchEvent(down);
    window.DispatchEvent(up);
    EXPECT_EQ(gameSaw, 2);

    ads->Show("rewardedVideo");
    window.DispatchEvent(down);
    window.DispatchEvent(up);
    EXPECT_EQ(gameSaw, 2);
    ads->TickOverlay(DT, nullptr);
    EXPECT_FALSE(ads->IsShowing()) << "the click, mapped to canvas pixels, hit Skip";

    ads->DisconnectWindow();
    // Loads the next video, so the Show below really brings up the overlay. Without it, the event
    // reaching the game would prove nothing about the disconnect.
    ads->Update(DT);
    ads->Show("rewardedVideo");
    window.DispatchEvent(down);
    EXPECT_EQ(gameSaw, 3) << "disconnected: nothing is swallowed";
}

TEST_F(HeadlessAds, TheOverlayCoversTheScreenWithTheCountdownAndItsButton) {
    ads->Show("rewardedVideo");
    struct Shot {
        const char* name;
        float seconds;  // overlay time before the shot
    };
    const testsupport::TempDataDir folder;
    const auto dir = folder.path();
    // Both shots come from the same video, so their times add up to 1.6 s and 6.6 s of a 5 s
    // video. At 1.6 s the ring has lost 32 percent, just past the quarter at three o'clock.
    for (const Shot& shot : {Shot{"countdown", 1.6f}, Shot{"close", 5.0f}}) {
        SCOPED_TRACE(shot.name);
        // The small margin stops rounding in the summed t from adding a tick: 1.6 s must give 16
        // steps of 0.1 s.
        for (float t = 0.0f; t + 1e-4f < shot.seconds; t += 0.1f)
            ads->TickOverlay(0.1f, nullptr);
        float dt = 0.0f;
        ASSERT_TRUE(window.BeginFrame(dt));
        // A step of zero draws the overlay without moving its time on.
        ads->TickOverlay(0.0f, &window.renderer());
        const auto path = dir / (std::string("chompchain_ads_overlay_") + shot.name + ".png");
        std::string error;
        const engine::Status saved = window.renderer().SaveScreenshot(path.string());
        ASSERT_TRUE(saved) << saved.error().message;
        window.EndFrame();

        SDL_Surface* loaded = IMG_Load(path.string().c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        // Fixes the byte order to red, green, blue, alpha whatever format the PNG loaded as; the
        // pixel lookup below depends on it.
        SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(png, nullptr);
        auto pixel = [&](float x, float y) {
            const auto* p = static_cast<const Uint8*>(png->pixels) + static_cast<int>(y) * png->pitch +
                            static_cast<int>(x) * 4;
            return std::vector<int>{p[0], p[1], p[2]};
        };
        // Accent means strong red and green with little blue. Loose limits leave room for blending
        // at the edges.
        auto isAccent = [](const std::vector<int>& c) { return c[0] > 200 && c[1] > 150 && c[2] < 120; };
        const std::vector<int> corner = pixel(1070, 1910);
        EXPECT_LT(corner[0] + corner[1] + corner[2], 100) << "a dark screen over the game";
        // Ring at twelve o'clock: accent while time is left (the arc starts there) and after the end.
        EXPECT_TRUE(isAccent(pixel(540, 900 - 250 + 15)));
        // Ring at three o'clock: the time gone (1.6 s of 5 s) has swept past it, leaving the dim track.
        EXPECT_EQ(isAccent(pixel(540 + 250 - 15, 900)), std::string(shot.name) == "close");
        // Button's left end: the translucent Skip pill during the countdown, the accent Close button after.
        EXPECT_EQ(isAccent(pixel(AdsService::BUTTON_RECT.x + 60, BUTTON_CENTRE.y)),
                  std::string(shot.name) == "close");
        SDL_FreeSurface(png);
    }
}

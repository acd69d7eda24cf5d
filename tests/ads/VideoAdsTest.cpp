/*
 * Runs the rewarded-video flow from a tap on the button, through the wait for readiness and the
 * overlay, to the reward callback. AdsRig joins a real AdsService to a small scene and steps both
 * by hand, so time passes only through Frame and RunFor. The outcome and the ready delay given to
 * Build decide how each video behaves. Tests then read the button's routine handle, the loading
 * text, the reward count, the started placements and the captured log.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ads/AdsService.h"
#include "game/ads/VideoAdsButton.h"
#include "game/ads/VideoAdsManager.h"
#include "tests/support/LogCapture.h"

using engine::AdOutcome;
using engine::LogLevel;
using engine::ShowResult;
using game::VideoAdsButton;
using game::VideoAdsManager;

namespace {

constexpr float DT = 1.0f / 60.0f;

// Records the placement of each started video, so tests can tell a video that covers the screen
// from one that has begun, and can count starts.
class StartCounter : public engine::AdsListener {
  public:
    void OnAdReady(std::string_view) override {}
    void OnAdError(std::string_view) override {}
    void OnAdStarted(std::string_view placement) override { started.emplace_back(placement); }
    void OnAdFinished(std::string_view, ShowResult) override {}
    std::vector<std::string> started;
};

// The scene of the game-over screen's video offer: the manager, a button and its loading text.
struct AdsRig {
    // Settings and listener are in place before the scene starts, because the manager starts the
    // service from inside the scene. A negative readyDelay gives a service that does not become
    // ready during a test.
    void Build(AdOutcome outcome, double readyDelay) {
        engine::AdsSettings settings;
        settings.outcome = outcome;
        settings.readyDelaySeconds = readyDelay;
        settings.videoSeconds = 2.0;
        ads.SetSettings(settings);
        ads.AddListener(starts);
        manager = &scene.CreateObject("VideoAdsManager").AddComponent<VideoAdsManager>(ads, "3512345");
        engine::GameObject& buttonObject = scene.CreateObject("VideoAdsButton");
        loadingText = &scene.CreateObject("LoadingText", &buttonObject);
        loadingText->SetActive(false);
        button =
            &buttonObject.AddComponent<VideoAdsButton>(VideoAdsButton::Wiring{.loadingText = *loadingText});
        button->Init(game::GameDelegate([this] { ++rewards; }));
        scene.Start();
        Frame();  // the manager starts the service
    }
    // The listener is removed here because starts is declared after ads and so is destroyed before
    // it. Without this the service would outlive a listener it still had registered.
    ~AdsRig() { ads.RemoveListener(starts); }

    // The app's frame loop.
    void Frame() {
        // While a video shows, only the overlay advances: the scene is not ticked, so its routines
        // stand still. The choice is made once per frame, so the scene resumes in the frame after
        // the video closes.
        if (ads.IsShowing()) {
            ads.TickOverlay(DT, nullptr);
        } else {
            // The service is updated first, so a video that becomes ready in this frame can be
            // seen by the scene's routines in the same frame.
            ads.Update(DT);
            scene.Tick(DT);
        }
    }
    void RunFor(double seconds) {
        // Adding 0.5 rounds to the nearest frame, since DT is a float and the quotient may fall
        // just under a whole number: 2.0 seconds gives 120 frames.
        for (int i = 0, n = static_cast<int>(seconds / DT + 0.5); i < n; ++i)
            Frame();
    }
    bool Loading() const { return loadingText->activeSelf(); }

    // Declared before the scene, so it is destroyed after the scene whose manager was given a
    // reference to it.
    engine::AdsService ads;
    StartCounter starts;
    engine::Scene scene;
    VideoAdsManager* manager = nullptr;
    VideoAdsButton* button = nullptr;
    engine::GameObject* loadingText = nullptr;
    int rewards = 0;
};

}  // namespace

TEST(VideoAdsTest, TheManagerStartsTheServiceWhenTheSceneStarts) {
    AdsRig t;
    t.Build(AdOutcome::Finish, 0.0);
    EXPECT_TRUE(t.ads.isInitialized());
    EXPECT_EQ(VideoAdsManager::Instance(t.scene), t.manager);
    // Even with no delay, readiness is checked only after one more frame, which gives the started
    // service another Update.
    t.Frame();
    EXPECT_TRUE(t.manager->IsReady());
}

TEST(VideoAdsTest, AVideoReadyAtTheTapShowsAtOnceAndHidesTheLoadingTextInTheSameFrame) {
    AdsRig t;
    t.Build(AdOutcome::Finish, 0.0);
    t.Frame();
    t.button->ShowAds();
    EXPECT_TRUE(t.ads.IsShowing());
    EXPECT_FALSE(t.Loading());
    EXPECT_FALSE(t.button->videoAdsCoroutine) << "the wait is over";
}

TEST(VideoAdsTest, ReadinessIsTestedAtZeroOneAndTwoSecondsAfterTheTap) {
    struct Case {
        double readyAfter;              // seconds after the tap
        std::optional<double> shownAt;  // when the video covers the screen
    };
    // A delay of 0.5 s fails the test at 0 and passes the one at 1 s; 1.5 s passes at 2 s. With
    // 2.5 s the video is ready too late for the last test, and -1 never becomes ready here, so
    // neither is shown.
    const Case cases[] = {{0.5, 1.0}, {1.5, 2.0}, {2.5, std::nullopt}, {-1.0, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE("ready after " + std::to_string(c.readyAfter) + " s");
        AdsRig t;
        // Initialised in the first frame; tapped right after it, so the delay runs from the tap.
        t.Build(AdOutcome::Finish, c.readyAfter);
        t.button->ShowAds();
        EXPECT_TRUE(t.Loading());
        std::optional<double> shownAt;
        double hiddenAt = -1.0;
        // 240 frames are 4 s, enough to see the loading text go at 3 s when no video comes.
        for (int frame = 1; frame <= 240 && !shownAt; ++frame) {
            t.Frame();
            const double now = frame * DT;
            if (t.ads.IsShowing()) shownAt = now;
            if (!t.Loading() && hiddenAt < 0) hiddenAt = now;
        }
        if (c.shownAt) {
            ASSERT_TRUE(shownAt);
            // One and a half frames of tolerance allow for the routine resuming a frame away from
            // the exact second.
            EXPECT_NEAR(*shownAt, *c.shownAt, 1.5 * DT);
            EXPECT_NEAR(hiddenAt, *c.shownAt, 1.5 * DT);
            EXPECT_EQ(t.starts.started.size(), 0u) << "started arrives on the overlay's first tick";
            t.Frame();
            EXPECT_EQ(t.starts.started, (std::vector<std::string>{"rewardedVideo"}));
        } else {
            EXPECT_FALSE(shownAt) << "three unanswered tests: nothing is shown";
            EXPECT_NEAR(hiddenAt, 3.0, 1.5 * DT) << "the loading text goes at 3 s";
            EXPECT_FALSE(t.button->videoAdsCoroutine);
            EXPECT_TRUE(t.starts.started.empty());
        }
    }
}

TEST(VideoAdsTest, ATapDuringTheWaitIsIgnored) {
    AdsRig t;
    t.Build(AdOutcome::Finish, 1.5);
    t.button->ShowAds();
    const engine::RoutineHandle wait = t.button->videoAdsCoroutine;
    ASSERT_TRUE(wait);
    // The taps fall at 0 s, 0.5 s and 1.5 s. The handle must stay the same throughout, which shows
    // that the later taps did not begin a new wait.
    t.RunFor(0.5);
    t.button->ShowAds();
    t.RunFor(1.0);
    t.button->ShowAds();
    EXPECT_EQ(t.button->videoAdsCoroutine, wait);
    t.RunFor(0.6);  // the 2 s test shows the video
    EXPECT_TRUE(t.ads.IsShowing());
    t.RunFor(3.0);
    EXPECT_EQ(t.starts.started.size(), 1u);
    EXPECT_EQ(t.rewards, 1);
}

TEST(VideoAdsTest, OnlyAFinishedVideoPaysTheReward) {
    struct Case {
        AdOutcome outcome;
        int rewards;
        LogLevel level;
        const char* line;
    };
    // The level of the first case is not used: with no line to look for, the test demands that
    // neither a warning nor an error was logged.
    const Case cases[] = {
        {AdOutcome::Finish, 1, LogLevel::Error, nullptr},
        {AdOutcome::Skip, 0, LogLevel::Warning, "Video was skipped - Do NOT reward the player"},
        {AdOutcome::Fail, 0, LogLevel::Error, "Video failed to show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::AdOutcomeName(c.outcome));
        AdsRig t;
        t.Build(c.outcome, 0.0);
        t.Frame();
        testsupport::LogCapture log;
        t.button->ShowAds();
        // Three seconds outlast the 2 s video set in Build.
        t.RunFor(3.0);
        EXPECT_FALSE(t.ads.IsShowing());
        EXPECT_EQ(t.rewards, c.rewards);
        if (c.line) {
            EXPECT_EQ(log.Count(c.level, c.line), 1) << log.Dump();
        } else {
            EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.Dump();
        }
    }
}

TEST(VideoAdsTest, AnUnknownResultIsLoggedByNameAndPaysNothing) {
    AdsRig t;
    t.Build(AdOutcome::Finish, 0.0);
    t.manager->afterVideoAdFinishedFunc = game::GameDelegate([&t] { ++t.rewards; });
    // The expected line is logged at Debug, so the minimum level is lowered for this call and set
    // back to Warning afterwards.
    engine::Log::SetMinimumLevel(LogLevel::Debug);
    testsupport::LogCapture log;
    t.manager->OnAdFinished("rewardedVideo", static_cast<ShowResult>(7));
    engine::Log::SetMinimumLevel(LogLevel::Warning);
    EXPECT_EQ(log.Count(LogLevel::Debug, "Video result: ShowResult(7)"), 1) << log.Dump();
    EXPECT_EQ(t.rewards, 0);
}

TEST(VideoAdsTest, AFinishedVideoPaysTheLatestShowAdsCallback) {
    AdsRig t;
    t.Build(AdOutcome::Finish, 0.0);
    t.Frame();
    std::vector<std::string> paid;
    testsupport::LogCapture log;
    t.manager->ShowAds(game::GameDelegate([&] { paid.push_back("game over"); }));
    // Another screen asks while the first video plays: its video fails, but its callback is the latest.
    t.manager->ShowAds(game::GameDelegate([&] { paid.push_back("gacha"); }));
    // The first video finishes in this time and pays "gacha", not "game over", because the second
    // call had already replaced the callback.
    t.RunFor(3.0);
    EXPECT_EQ(paid, (std::vector<std::string>{"gacha"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "Video failed to show"), 1);

    // The callback stays until the next ShowAds replaces it.
    t.manager->OnAdFinished("rewardedVideo", ShowResult::Finished);
    EXPECT_EQ(paid, (std::vector<std::string>{"gacha", "gacha"}));
}

TEST(VideoAdsTest, HidingTheButtonEndsItsWaitAndTheNextTapWorks) {
    AdsRig t;
    t.Build(AdOutcome::Finish, -1.0);
    t.button->ShowAds();
    t.RunFor(0.5);
    t.button->gameObject().SetActive(false);
    EXPECT_FALSE(t.button->videoAdsCoroutine);
    // The handle could be cleared while the routine went on running, so the scene's own count is
    // checked as well.
    EXPECT_EQ(t.scene.routines().ActiveCount(), 0u);
    t.button->gameObject().SetActive(true);
    t.button->Reset();
    EXPECT_FALSE(t.Loading());
    t.button->ShowAds();
    EXPECT_TRUE(t.button->videoAdsCoroutine);
    EXPECT_TRUE(t.Loading());
}

TEST(VideoAdsTest, InstanceIsTheScenesOwnManagerAndForgetsADestroyedOne) {
    AdsRig t;
    t.Build(AdOutcome::Finish, 0.0);
    engine::Scene other;
    EXPECT_EQ(VideoAdsManager::Instance(other), nullptr);
    EXPECT_EQ(VideoAdsManager::Instance(t.scene), t.manager);

    t.scene.DestroyImmediate(t.manager->gameObject());
    EXPECT_EQ(VideoAdsManager::Instance(t.scene), nullptr);

    // Without a manager a tap only waits, with one error line.
    testsupport::LogCapture log;
    // The error is expected once for the whole wait, not once per readiness test; 3.1 s runs just
    // past the point where the wait gives up.
    t.button->ShowAds();
    t.RunFor(3.1);
    EXPECT_FALSE(t.Loading());
    EXPECT_EQ(log.Count(LogLevel::Error, "no VideoAdsManager"), 1) << log.Dump();
}

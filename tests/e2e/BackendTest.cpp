// The game against the development backend: start-up load, phone login, uploads, a second device, the data
// choice, an outdated client, a backend that is down or answers garbage, expired tokens.

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameRuntime.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/DateTime.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "game/menus/StartMenu.h"
#include "game/profile/DailyGift.h"
#include "game/profile/records/RecordJson.h"
#include "server/ServerApp.h"
#include "tests/support/GameHarness.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/ThrowawayPostgres.h"

namespace {

using testsupport::GameHarness;
using testsupport::TestHttpServer;

// The development backend on a free loopback port with a database folder of its own and a clock the test can
// move forward.
class DevServer {
  public:
    explicit DevServer(std::string minVersion = CHOMPCHAIN_VERSION) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "chompchain-e2e-server-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
        dir_ = pattern;
        server::ServerConfig config;
        config.port = 0;
        config.dbPath = testsupport::TestStorage(dir_ + "/dev.db");
        config.outboxPath = dir_ + "/sms-outbox.txt";
        config.minVersion = std::move(minVersion);
        config.workerThreads = 4;
        config.clock = [this] {
            return std::chrono::system_clock::now() + std::chrono::seconds(offset_.load());
        };
        config.logSink = [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            log_.emplace_back(line);
        };
        app_ = std::make_unique<server::ServerApp>(config);
        if (const engine::Status started = app_->Start(); !started) {
            ADD_FAILURE() << "the development backend did not start: " << started.error().message;
            return;
        }
        thread_ = std::thread([this] { app_->Run(); });
    }
    ~DevServer() {
        app_->Stop();
        if (thread_.joinable()) thread_.join();
        app_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(app_->Port()); }
    void Advance(std::chrono::seconds by) { offset_ += by.count(); }

    /// "METHOD path" of every request answered so far, once there are at least `atLeast` (or after 2 s): a
    /// request's log line is written just after its answer, so the game may have its answer first.
    std::vector<std::string> Requests(std::size_t atLeast = 0) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::unique_lock lock(mutex_);
        while (log_.size() < atLeast && std::chrono::steady_clock::now() < until) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lock.lock();
        }
        std::vector<std::string> out;
        for (const std::string& line : log_) {
            // The access log's lines are JSON objects; the storage's events carry no method.
            const auto entry = nlohmann::json::parse(line, nullptr, false);
            if (entry.is_object() && entry.contains("method"))
                out.push_back(entry.value("method", "") + " " + entry.value("path", ""));
        }
        return out;
    }

    /// The PIN of the outbox's last line for `phone` ("<time> <phone> <PIN>"), as the player reads the SMS.
    std::string LastPinFor(const std::string& phone) const {
        std::ifstream in(app_->OutboxPath());
        std::string line, pin;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string time, linePhone, linePin;
            if (words >> time >> linePhone >> linePin && linePhone == phone) pin = linePin;
        }
        return pin;
    }

    /// The profile the server holds for a token, fetched as the game would.
    game::UserModel Profile(const std::string& token) const {
        httplib::Client client("127.0.0.1", app_->Port());
        auto result = client.Get("/api/v1/me", {{"Authorization", "Bearer " + token}});
        EXPECT_TRUE(result && result->status == 200) << "the profile fetch failed";
        if (!result) return {};
        return game::ParseRecord<game::UserModel>(result->body).value_or(game::UserModel{});
    }

  private:
    std::string dir_;
    std::atomic<long long> offset_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    std::unique_ptr<server::ServerApp> app_;
    std::thread thread_;
};

std::string Text(const std::string& key) {
    return Localization::LocalizationService::Instance()->GetTextByKey(key);
}

// What the game's backend channels carried, in order, recorded from before the start routine runs.
struct Spy {
    std::vector<std::string> events;

    void Install(app::GameRuntime& runtime) {
        app::SharedAssets& a = *runtime.assets();
        engine::GameObject& o = runtime.scene().CreateObject("BackendSpy");
        // Listeners register when enabled: wire them on an inactive object, then switch it on.
        o.SetActive(false);
        auto flag = [](bool background) {
            return std::string(background ? " (background)" : " (foreground)");
        };
        app::Listen(o, a.networkGetVersionEvent,
                    [this, flag](const bool& b) { events.push_back("version" + flag(b)); });
        app::Listen(o, a.networkRefreshTokenEvent,
                    [this, flag](const bool& b) { events.push_back("refresh" + flag(b)); });
        app::Listen(o, a.networkGetMeEvent,
                    [this, flag](const bool& b) { events.push_back("me" + flag(b)); });
        app::Listen(o, a.networkSaveMeEvent,
                    [this, flag](const bool& b) { events.push_back("upload" + flag(b)); });
        app::Listen(o, a.networkSaveMeSuccessEvent, [this] { events.push_back("upload done"); });
        app::Listen(o, a.networkPreloadFailEvent, [this] { events.push_back("failed"); });
        app::Listen(o, a.preloadCompleteEvent, [this] { events.push_back("complete"); });
        app::Listen(o, a.openMenuEvent, [this, &a](const game::NullableString& id) {
            if (id.View() == a.syncDataMenuID.Value) events.push_back("open " + id.ToString());
        });
        app::Listen(
            o, a.openMenuWithDataEvent,
            [this](const game::NullableString&, const game::NullableString& text, const bool& canClose) {
                events.push_back("message '" + text.ToString() + "'" + (canClose ? "" : " not closable"));
            });
        o.SetActive(true);
    }

    bool Saw(const std::string& event) const { return std::count(events.begin(), events.end(), event) > 0; }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
};

// Phones draw their save ids from their own random generators, so each device gets its own seed.
GameHarness::Options Device(const std::string& serverUrl, Spy& spy, std::uint32_t seed = 1) {
    GameHarness::Options options;
    options.seed = seed;
    options.serverUrl = serverUrl;
    options.beforeFirstFrame = [&spy](app::GameRuntime& runtime) { spy.Install(runtime); };
    return options;
}

app::SharedAssets& Assets(GameHarness& game) {
    return *game.runtime().assets();
}

// The default dialling code of the account screen (index 175 of the sorted list) and a local number.
const std::string NUMBER = "2025550123";
const std::string PHONE = "672-" + NUMBER;

// Opens the account screen as the start menu does, and logs in through it with the PIN from the outbox.
void LogIn(GameHarness& game, DevServer& server, Spy& spy) {
    app::SharedAssets& a = Assets(game);
    a.openMenuEvent.Raise(a.accountMenuID.Value);
    game.Frames(2);
    ASSERT_TRUE(game.IsShown("AccountMenu/Panel/LoginUi"));
    ASSERT_FALSE(game.IsShown("PinInput"));
    game.Click("MobileInput");
    game.Type(NUMBER);
    game.Click("LoginButton");
    ASSERT_TRUE(game.RunUntil([&] { return game.IsShown("PinInput"); })) << "no PIN was asked for";
    EXPECT_EQ(game.Label("ResendPinButton"), Text("Resend OTP") + " (60s)");
    const std::string pin = server.LastPinFor(PHONE);
    ASSERT_EQ(pin.size(), 6u) << "no PIN in the outbox for " << PHONE;
    game.Click("PinInput");
    game.Type(pin);
    game.Click("LoginButton");
    // The load ends with the upload of the kept copy, or with the data choice.
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("upload done") || spy.Saw("open SyncDataMenu"); }))
        << ::testing::PrintToString(spy.events);
    EXPECT_TRUE(Assets(game).gameStateSO.isPreloaded);
    game.Frames(2);
}

}  // namespace

TEST(Backend, FirstStartWithoutATokenAsksOnlyForTheVersionAndPlaysOffline) {
    DevServer server;
    Spy spy;
    GameHarness game(Device(server.url(), spy));
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); })) << ::testing::PrintToString(spy.events);
    game.Frames(5);
    EXPECT_EQ(spy.events, (std::vector<std::string>{"version (background)", "complete"}));
    EXPECT_EQ(server.Requests(1), (std::vector<std::string>{"GET /api/v1/app/version/android"}));
    EXPECT_FALSE(Assets(game).gameStateSO.isPreloaded);
    EXPECT_FALSE(game.IsShown("LoadingText"));
    // The --server-url wins over the Production server the start-up reset chose.
    EXPECT_EQ(Assets(game).gameStateSO.CurrentServerEnv(), game::ServerEnvEnum::Production);
}

// The shipped settings name placeholder hosts that never resolve: without --server-url the start asks
// nothing, says once that it plays offline, and logs no error.
TEST(Backend, WithNoBackendConfiguredTheStartMakesNoRequestAndLogsNoError) {
    Spy spy;
    testsupport::LogCapture log;
    GameHarness game(Device("", spy));
    game.Frames(30);
    EXPECT_EQ(spy.events, (std::vector<std::string>{"complete"}));
    EXPECT_FALSE(game.IsShown("LoadingText"));
    EXPECT_EQ(log.Count(engine::LogLevel::Debug, "No backend is configured: playing offline"), 1)
        << log.Dump();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << log.Dump();
}

// "Delete account" asks first; confirmed, the server forgets the account and the game plays on offline with
// the progress on the device.
TEST(Backend, DeletingTheAccountEmptiesTheServerAndLeavesTheGameOfflineOnItsLocalProfile) {
    DevServer server;
    Spy spy;
    GameHarness game(Device(server.url(), spy));
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); }));
    Assets(game).playerPrefSO.userModel().gold = 300;
    Assets(game).playerPrefSO.SaveUserInPlayerPref();
    LogIn(game, server, spy);
    ASSERT_TRUE(game.IsShown("AccountMenu/Panel/AccountUi"));
    const std::string token = Assets(game).playerPrefSO.AccessToken();
    ASSERT_EQ(server.Profile(token).gold, 300);
    game.Click("MessageCloseButton");  // "Login successful"
    game.Frames(30);

    game.Click("DeleteAccountButton");
    game.Frames(2);
    ASSERT_TRUE(game.IsShown("DeleteConfirmation"));
    EXPECT_EQ(game.Label("Question"), Text("Delete Account Confirm"));
    game.Click("CancelDeleteButton");
    game.Frames(2);
    EXPECT_FALSE(game.IsShown("DeleteConfirmation"));
    EXPECT_TRUE(game.IsShown("AccountMenu/Panel/AccountUi")) << "cancelled: nothing happened";
    EXPECT_EQ(server.Profile(token).gold, 300);

    game.Click("DeleteAccountButton");
    game.Frames(2);
    game.Click("ConfirmDeleteButton");
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("message '" + Text("Account Deleted") + "'"); }))
        << ::testing::PrintToString(spy.events);
    httplib::Client client("127.0.0.1", std::stoi(server.url().substr(server.url().rfind(':') + 1)));
    const auto gone = client.Get("/api/v1/me", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 401) << "the account is gone from the server";
    const game::UserModel& local = Assets(game).playerPrefSO.userModel();
    EXPECT_EQ(local.id, 0);
    EXPECT_TRUE(local.user_identities.empty());
    EXPECT_EQ(local.gold, 300) << "the progress stays on the device";
    EXPECT_TRUE(Assets(game).playerPrefSO.AccessToken().empty());
    game.Frames(2);
    EXPECT_TRUE(game.IsShown("AccountMenu/Panel/LoginUi"));
    EXPECT_FALSE(game.IsShown("DeleteConfirmation"));

    // Offline from here: a saved change goes nowhere. (The deletion's own log line may come just after its
    // answer, so the count starts once it is there.)
    ASSERT_TRUE(game.RunUntil([&] {
        const auto seen = server.Requests();
        return std::find(seen.begin(), seen.end(), "DELETE /api/v1/me") != seen.end();
    }));
    const std::size_t requests = server.Requests().size();
    Assets(game).playerPrefSO.userModel().gold = 301;
    Assets(game).playerPrefSO.SaveUserInPlayerPref();
    Assets(game).networkSaveMeEvent.Raise(true);
    game.Frames(10);
    EXPECT_EQ(server.Requests().size(), requests);
}

TEST(Backend, PhoneLoginUploadsChangesAndASecondDeviceAdoptsTheServerCopy) {
    DevServer server;
    std::string token;
    {
        Spy spy;
        GameHarness game(Device(server.url(), spy));
        ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); }));
        // Played a little before logging in.
        Assets(game).playerPrefSO.userModel().gold = 300;
        Assets(game).playerPrefSO.SaveUserInPlayerPref();
        const std::string deviceSaveId = Assets(game).playerPrefSO.userModel().save_id;

        LogIn(game, server, spy);
        EXPECT_TRUE(spy.Saw("message '" + Text("Login successful") + "'"))
            << ::testing::PrintToString(spy.events);
        EXPECT_FALSE(spy.Saw("open SyncDataMenu")) << "a new account has no line of saves of its own";
        const game::UserModel& profile = Assets(game).playerPrefSO.userModel();
        EXPECT_NE(profile.id, 0) << "the server's answer to the upload gives the profile its id";
        EXPECT_EQ(profile.gold, 300);
        EXPECT_EQ(profile.save_id, deviceSaveId);
        // The screen follows the profile to the linked view, with the number as the server masks it.
        EXPECT_TRUE(game.IsShown("AccountMenu/Panel/AccountUi"));
        EXPECT_FALSE(game.IsShown("AccountMenu/Panel/LoginUi"));
        EXPECT_NE(game.Label("AccountInformation").find("****123"), std::string::npos)
            << game.Label("AccountInformation");
        token = Assets(game).playerPrefSO.AccessToken();
        EXPECT_EQ(server.Profile(token).gold, 300);

        // A change saved locally goes up in the background.
        Assets(game).playerPrefSO.userModel().gold = 1234;
        Assets(game).playerPrefSO.userModel().unlocked_stage = 6;
        Assets(game).playerPrefSO.SaveUserInPlayerPref();
        Assets(game).networkSaveMeEvent.Raise(true);
        ASSERT_TRUE(game.RunUntil([&] { return server.Profile(token).gold == 1234; }));
        EXPECT_EQ(server.Profile(token).save_id, deviceSaveId);

        // The next start refreshes the token and fetches the profile; equal save ids keep the device's copy.
        spy.events.clear();
        game.Restart();
        ASSERT_TRUE(game.RunUntil([&] { return Assets(game).gameStateSO.isPreloaded; }));
        EXPECT_EQ(spy.events,
                  (std::vector<std::string>{"version (background)", "refresh (background)", "me (background)",
                                            "complete", "upload (background)"}));
    }
    {
        // A second phone, never played: it takes the server's copy.
        Spy spy;
        GameHarness second(Device(server.url(), spy, 2));
        ASSERT_TRUE(second.RunUntil([&] { return spy.Saw("complete"); }));
        LogIn(second, server, spy);
        EXPECT_TRUE(spy.Saw("message '" + Text("Login successful") + "'"));
        EXPECT_EQ(Assets(second).playerPrefSO.userModel().gold, 1234);
        EXPECT_FALSE(Assets(second).playerPrefSO.userModel().save_id.empty());
        // What is played next follows the adopted profile at once, not after a relaunch.
        EXPECT_EQ(Assets(second).gameStateSO.currentStage, 6);
        EXPECT_EQ(second.Label("StartMenu/StageCard/StageText"), Text("Stage") + " 7");
    }
}

// Both choices of the data-choice screen, on a second device with a line of saves of its own.
class DataChoice : public ::testing::TestWithParam<bool> {};

TEST_P(DataChoice, TwoLinesOfSavesLetThePlayerChooseAndTheServerKeepsTheChoice) {
    const bool useServer = GetParam();
    DevServer server;
    std::string firstSaveId;
    {
        Spy spy;
        GameHarness first(Device(server.url(), spy));
        ASSERT_TRUE(first.RunUntil([&] { return spy.Saw("complete"); }));
        Assets(first).playerPrefSO.userModel().gold = 1234567;
        Assets(first).playerPrefSO.userModel().unlocked_stage = 8;
        Assets(first).playerPrefSO.SaveUserInPlayerPref();
        firstSaveId = Assets(first).playerPrefSO.userModel().save_id;
        LogIn(first, server, spy);
    }
    Spy spy;
    GameHarness second(Device(server.url(), spy, 2));
    ASSERT_TRUE(second.RunUntil([&] { return spy.Saw("complete"); }));
    Assets(second).playerPrefSO.userModel().gold = 5;
    Assets(second).playerPrefSO.SaveUserInPlayerPref();
    const std::string secondSaveId = Assets(second).playerPrefSO.userModel().save_id;
    ASSERT_NE(secondSaveId, firstSaveId);

    LogIn(second, server, spy);
    ASSERT_TRUE(second.IsShown("SyncDataMenu"));
    EXPECT_FALSE(spy.Saw("message '" + Text("Login successful") + "'"));
    EXPECT_EQ(spy.Count("upload (foreground)"), 0) << "nothing goes up before the player chooses";
    EXPECT_EQ(second.Label("LocalGoldText"), "5");
    EXPECT_EQ(second.Label("LocalUnlockedStageText"), "1");
    EXPECT_EQ(second.Label("ServerGoldText"), "1,234,567");
    EXPECT_EQ(second.Label("ServerUnlockedStageText"), "9");
    EXPECT_NE(second.Label("ServerUpdatedAtText"), "-");

    second.Click(useServer ? "UseServerDataButton" : "UseLocalDataButton");
    EXPECT_FALSE(second.IsShown("SyncDataMenu"));
    EXPECT_EQ(spy.Count("upload (foreground)"), 1);
    const std::string token = Assets(second).playerPrefSO.AccessToken();
    ASSERT_TRUE(second.RunUntil([&] { return server.Profile(token).save_id == secondSaveId; }));
    const game::UserModel stored = server.Profile(token);
    EXPECT_EQ(stored.gold, useServer ? 1234567 : 5);
    EXPECT_EQ(Assets(second).playerPrefSO.userModel().gold, useServer ? 1234567 : 5);
    EXPECT_EQ(Assets(second).playerPrefSO.userModel().save_id, secondSaveId);
    // The start menu beneath follows the kept copy at once.
    EXPECT_EQ(Assets(second).gameStateSO.currentStage, useServer ? 8 : 0);
    EXPECT_EQ(second.Label("StartMenu/StageCard/StageText"), Text("Stage") + (useServer ? " 9" : " 1"));

    // Once the server holds the device's save id, the next start does not ask again.
    spy.events.clear();
    second.Restart();
    ASSERT_TRUE(second.RunUntil([&] { return Assets(second).gameStateSO.isPreloaded; }));
    EXPECT_FALSE(spy.Saw("open SyncDataMenu"));
    EXPECT_EQ(Assets(second).playerPrefSO.userModel().gold, useServer ? 1234567 : 5);
}

INSTANTIATE_TEST_SUITE_P(Backend, DataChoice, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UseServerData" : "UseThisDevicesData";
                         });

TEST(Backend, AnOutdatedClientStopsAtNotUpToDate) {
    DevServer server("99.0.0");
    Spy spy;
    GameHarness game(Device(server.url(), spy));
    ASSERT_TRUE(game.RunUntil([&] { return spy.events.size() >= 2; }));
    game.Frames(10);
    EXPECT_EQ(spy.events,
              (std::vector<std::string>{"version (background)",
                                        "message '" + Text("Not Up To Date") + "' not closable"}));
    EXPECT_TRUE(game.IsShown("LoadingText")) << "the load never ends for this build";
}

TEST(Backend, ABackendThatIsDownLeavesTheGamePlayableOffline) {
    Spy spy;
    GameHarness game(Device("http://127.0.0.1:9", spy));  // nothing listens there
    testsupport::LogCapture log;
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); }));
    EXPECT_EQ(spy.events, (std::vector<std::string>{"version (background)", "failed", "complete"}));
    EXPECT_TRUE(log.Contains("Preload Data Fail")) << log.Dump();
    EXPECT_FALSE(game.IsShown("LoadingText"));

    // A login attempt says why it cannot go on; the screen keeps what was typed.
    app::SharedAssets& a = Assets(game);
    a.openMenuEvent.Raise(a.accountMenuID.Value);
    game.Frames(2);
    game.Click("MobileInput");
    game.Type(NUMBER);
    game.Click("LoginButton");
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("message '" + Text("Unable Connect Server") + "'"); }));
    EXPECT_EQ(game.Label("MobileInput"), NUMBER);
    EXPECT_FALSE(game.IsShown("PinInput"));

    // Play goes on from the local profile.
    a.startGameEvent.Raise();
    game.Frames(2);
    EXPECT_EQ(a.gameStateSO.currentGameState, game::GameState::InGame);
}

TEST(Backend, ABackendThatAnswersGarbageLeavesTheGamePlayableOffline) {
    TestHttpServer garbage;
    garbage.Answer("GET", "/api/v1/app/version/android",
                   TestHttpServer::Reply(200, "<html>gateway</html>", "text/html"));
    garbage.Answer("POST", "/api/v1/users/login",
                   TestHttpServer::Reply(502, "<html>bad gateway</html>", "text/html"));
    Spy spy;
    GameHarness game(Device(garbage.baseUrl(), spy));
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); }));
    EXPECT_EQ(spy.events, (std::vector<std::string>{"version (background)", "failed", "complete"}));

    app::SharedAssets& a = Assets(game);
    a.openMenuEvent.Raise(a.accountMenuID.Value);
    game.Frames(2);
    game.Click("MobileInput");
    game.Type(NUMBER);
    game.Click("LoginButton");
    EXPECT_TRUE(game.RunUntil([&] { return spy.Saw("message '" + Text("Unable Connect Server") + "'"); }));
}

TEST(Backend, AVersionAnswerWithoutAVersionEndsTheLoadInsteadOfAskingAgain) {
    TestHttpServer server;
    server.Answer("GET", "/api/v1/app/version/android", TestHttpServer::Reply(200, R"({"version":null})"));
    Spy spy;
    GameHarness game(Device(server.baseUrl(), spy));
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); }));
    game.Frames(30);
    EXPECT_EQ(spy.events, (std::vector<std::string>{"version (background)", "failed", "complete"}));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(Backend, AnExpiredTokenIsNotRefreshedAndOneTheServerRejectsIsCleared) {
    DevServer server;
    Spy spy;
    GameHarness game(Device(server.url(), spy));
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); }));
    LogIn(game, server, spy);
    ASSERT_TRUE(Assets(game).playerPrefSO.IsAccessTokenValid());

    // The device's clock past the expiry: the start ends at the token check.
    Assets(game).playerPrefSO.now = [] { return engine::DateTime::Now() + std::chrono::hours(24 * 365); };
    const game::TokenModel stale{0, "2001-01-01T00:00:00Z", Assets(game).playerPrefSO.AccessToken()};
    Assets(game).playerPrefSO.SetAccessToken(&stale);
    spy.events.clear();
    game.Restart();
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); }));
    EXPECT_EQ(spy.events, (std::vector<std::string>{"version (background)", "complete"}));
    // The account screen names the linked number and offers the login again, since nothing can sync.
    Assets(game).openMenuEvent.Raise(Assets(game).accountMenuID.Value);
    game.Frames(2);
    EXPECT_TRUE(game.IsShown("AccountMenu/Panel/LoginUi"));
    EXPECT_FALSE(game.IsShown("AccountMenu/Panel/AccountUi"));
    EXPECT_TRUE(game.IsShown("LinkedIdentity"));
    EXPECT_FALSE(game.IsShown("AccountMenu/Panel/LoginUi/Description"));
    EXPECT_NE(game.Label("LinkedIdentity").find("****123"), std::string::npos)
        << game.Label("LinkedIdentity");
    game.Snapshot("account-login-expired");
    game.Click("AccountCloseButton");

    // A token the device still trusts but the server has expired: the refresh is refused and the token
    // cleared, and uploads stop until the next login.
    const game::TokenModel trusted{0, "2999-01-01T00:00:00Z", stale.token};
    Assets(game).playerPrefSO.SetAccessToken(&trusted);
    server.Advance(std::chrono::hours(24 * 31));
    spy.events.clear();
    game.Restart();
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); }));
    // The player is told once that the login expired.
    const std::string told = "message '" + Text("Unauthorized") + "'";
    EXPECT_EQ(spy.events, (std::vector<std::string>{"version (background)", "refresh (background)", "failed",
                                                    "complete", told}));
    EXPECT_TRUE(game.IsShown("MessageMenu"));
    EXPECT_TRUE(Assets(game).playerPrefSO.AccessToken().empty());
    const std::size_t requests = server.Requests().size();
    Assets(game).playerPrefSO.SaveUserInPlayerPref();
    Assets(game).networkSaveMeEvent.Raise(true);
    game.Frames(30);
    EXPECT_EQ(server.Requests().size(), requests);
    EXPECT_EQ(spy.Count(told), 1);

    // Logging in again through the same screen brings the sync back.
    game.Click("MessageCloseButton");
    LogIn(game, server, spy);
    EXPECT_TRUE(Assets(game).playerPrefSO.IsAccessTokenValid());
    EXPECT_TRUE(game.IsShown("AccountMenu/Panel/AccountUi"));
}

// A linked profile's daily gift goes by the server's calendar day: a device clock set days ahead gains no
// second gift, and what was taken goes up with the profile.
TEST(Backend, ALinkedProfilesDailyGiftGoesByTheServersDayNotTheDevicesClock) {
    DevServer server;
    Spy spy;
    GameHarness game(Device(server.url(), spy));
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); }));
    LogIn(game, server, spy);
    ASSERT_TRUE(Assets(game).gameStateSO.ServerNow()) << "the version answer tells the server's clock";
    game.Click("MessageCloseButton");
    Assets(game).closeMenuEvent.Raise(Assets(game).accountMenuID.Value);
    game.Frames(1);

    auto* start = game.Find("StartMenu")->GetComponent<game::StartMenu>();
    engine::Instant device = engine::DateTime::Now() + std::chrono::hours(24 * 3);
    start->now = [&device] { return device; };
    const auto reopen = [&] {
        Assets(game).closeMenuEvent.Raise(Assets(game).startMenuID.Value);
        game.Frames(1);
        Assets(game).openMenuEvent.Raise(Assets(game).startMenuID.Value);
        game.Frames(1);
    };
    reopen();
    ASSERT_TRUE(game.IsShown("DailyGiftButton"));
    game.Click("DailyGiftButton");
    const std::string today = game::DailyGift::DayOf(*Assets(game).gameStateSO.ServerNow());
    EXPECT_EQ(Assets(game).playerPrefSO.userModel().gift_day, today) << "the server's day, not the device's";
    const std::string token = Assets(game).playerPrefSO.AccessToken();
    EXPECT_TRUE(game.RunUntil([&] { return server.Profile(token).gift_day == today; }))
        << "the gift taken goes up with the profile";
    for (int ahead : {4, 5, 6, -10}) {  // set ahead, and turned back
        device = engine::DateTime::Now() + std::chrono::hours(24 * ahead);
        reopen();
        EXPECT_FALSE(game.IsShown("DailyGiftButton")) << "the device's clock " << ahead << " days ahead";
    }
}

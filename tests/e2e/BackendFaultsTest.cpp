// The game when the development backend goes away in the middle of an upload, and comes back.

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameRuntime.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/Scene.h"
#include "game/profile/records/RecordJson.h"
#include "server/ServerApp.h"
#include "tests/support/GameHarness.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThrowawayPostgres.h"

namespace {

using testsupport::GameHarness;

// The development backend, which the test can stop and start again on the same database and port.
class RestartableServer {
  public:
    RestartableServer() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "chompchain-e2e-faults-XXXXXX").string();
        // mkdtemp writes the unique name over the XXXXXX in place, so it needs a writable string,
        // and dir_ takes the name only afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
        dir_ = pattern;
        storage_ = testsupport::TestStorage(dir_ + "/dev.db");
        // Port 0 lets the system choose a free port. Start() then reads the real one into port_.
        Start(0);
    }
    ~RestartableServer() {
        // The server has to be down before its folder, with the outbox file, is deleted.
        Stop();
        std::filesystem::remove_all(dir_);
    }

    void Start(int port) {
        server::ServerConfig config;
        config.port = port;
        config.dbPath = storage_;
        config.outboxPath = dir_ + "/sms-outbox.txt";
        config.workerThreads = 4;
        config.logSink = [](std::string_view) {};
        app_ = std::make_unique<server::ServerApp>(config);
        if (const engine::Status started = app_->Start(); !started) {
            ADD_FAILURE() << "the development backend did not start: " << started.error().message;
            return;
        }
        // Kept through Stop(), so that Start(port()) can bring the backend back at the address the
        // game already has.
        port_ = app_->Port();
        // Run() occupies its thread while the server is up, so it gets one of its own and the test
        // can go on running frames.
        thread_ = std::thread([this] { app_->Run(); });
    }
    void Stop() {
        // Makes a repeated call do nothing, since the destructor calls Stop() even after a test
        // has.
        if (!app_) return;
        app_->Stop();
        // The thread is inside app_->Run(), so it must have ended before app_ is released.
        if (thread_.joinable()) thread_.join();
        app_.reset();
    }
    bool running() const { return app_ != nullptr; }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::string LastPinFor(const std::string& phone) const {
        std::ifstream in(dir_ + "/sms-outbox.txt");
        std::string line, pin;
        // A line holds time, phone and PIN separated by blanks. Later matches overwrite earlier
        // ones, so the newest PIN for the phone is returned, or an empty string if there is none.
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string time, linePhone, linePin;
            if (words >> time >> linePhone >> linePin && linePhone == phone) pin = linePin;
        }
        return pin;
    }

    game::UserModel Profile(const std::string& token) const {
        httplib::Client client("127.0.0.1", port_);
        auto result = client.Get("/api/v1/me", {{"Authorization", "Bearer " + token}});
        // A failed request yields a default profile, so a caller polling for a certain gold value
        // just tries again.
        if (!result || result->status != 200) return {};
        return game::ParseRecord<game::UserModel>(result->body).value_or(game::UserModel{});
    }

  private:
    std::string dir_;
    std::string storage_;  // the same database across restarts
    int port_ = -1;
    std::unique_ptr<server::ServerApp> app_;
    std::thread thread_;
};

// The backend channels and the messages the player sees, in order.
struct Spy {
    std::vector<std::string> events;

    void Install(app::GameRuntime& runtime) {
        app::SharedAssets& a = *runtime.assets();
        engine::GameObject& o = runtime.scene().CreateObject("FaultSpy");
        // Inactive while the listeners are attached, then switched on with the whole set in place.
        o.SetActive(false);
        app::Listen(o, a.networkSaveMeEvent, [this](const bool& b) {
            events.push_back(b ? "upload (background)" : "upload (foreground)");
        });
        app::Listen(o, a.networkSaveMeSuccessEvent, [this] { events.push_back("upload done"); });
        app::Listen(o, a.networkPreloadFailEvent, [this] { events.push_back("failed"); });
        app::Listen(o, a.preloadCompleteEvent, [this] { events.push_back("complete"); });
        app::Listen(o, a.openMenuEvent, [this, &a](const game::NullableString& id) {
            // Openings of other menus, the blocker among them, are left out, so the list stays
            // readable.
            if (id.View() == a.syncDataMenuID.Value) events.push_back("open " + id.ToString());
        });
        app::Listen(o, a.openMenuWithDataEvent,
                    [this](const game::NullableString&, const game::NullableString& text, const bool&) {
                        events.push_back("message '" + text.ToString() + "'");
                    });
        o.SetActive(true);
    }

    bool Saw(const std::string& event) const { return Count(event) > 0; }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    int Messages() const {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [](const std::string& e) { return e.starts_with("message"); }));
    }
};

std::string Text(const std::string& key) {
    return Localization::LocalizationService::Instance()->GetTextByKey(key);
}

const std::string NUMBER = "2025550123";
// The login screen is given NUMBER alone, while the outbox lists the phone with this prefix, so
// LastPinFor() needs the long form.
const std::string PHONE = "672-" + NUMBER;

// Every file of the profile folder, by name.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
    // Keyed by relative path with the full contents as value, so comparing two maps reveals added,
    // removed and altered files alike.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(dir).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

}  // namespace

TEST(BackendFaults, ABackendStoppedDuringABackgroundUploadLeavesTheGamePlayableAndTheNextUploadLands) {
    RestartableServer server;
    Spy spy;
    GameHarness::Options options;
    options.serverUrl = server.url();
    // The spy is installed before the first frame. Attached later, it could miss the "complete"
    // that the test waits for next.
    options.beforeFirstFrame = [&spy](app::GameRuntime& runtime) { spy.Install(runtime); };
    GameHarness game(options);
    app::SharedAssets& a = *game.runtime().assets();
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("complete"); }));

    // Log in through the account screen.
    a.openMenuEvent.Raise(a.accountMenuID.Value);
    game.Frames(2);
    game.Click("MobileInput");
    game.Type(NUMBER);
    // The same button serves both steps: this click requests the PIN, and the one after the PIN is
    // typed logs in.
    game.Click("LoginButton");
    ASSERT_TRUE(game.RunUntil([&] { return game.IsShown("PinInput"); }));
    game.Click("PinInput");
    game.Type(server.LastPinFor(PHONE));
    game.Click("LoginButton");
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("upload done"); }))
        << ::testing::PrintToString(spy.events);
    const std::string token = a.playerPrefSO.AccessToken();
    ASSERT_FALSE(token.empty());
    a.closeMenuEvent.Raise(a.messageMenuID.Value);
    a.closeMenuEvent.Raise(a.accountMenuID.Value);
    game.Frames(2);

    // A change saved on the device; the server goes away with its upload sent and not yet answered.
    a.playerPrefSO.userModel().gold = 4321;
    a.playerPrefSO.SaveUserInPlayerPref();
    // Taken after the save and before the upload, so a later difference is due to the failed
    // request.
    const auto onDisk = Snapshot(game.profileDir());
    // The counts checked below must not include the upload that followed the login.
    spy.events.clear();
    testsupport::LogCapture log;
    a.networkSaveMeEvent.Raise(true);
    // No frame runs between raising the event and stopping the server, so the game cannot have
    // handled an answer yet.
    server.Stop();
    ASSERT_TRUE(game.RunUntil([&] { return spy.Saw("failed"); }, 40.0))
        << ::testing::PrintToString(spy.events);
    // Gives an unwanted retry or a late message time to appear before the counts are checked.
    game.Advance(2.0);

    // No message for a background upload, one failure on its channel, and nothing asked again on its own.
    EXPECT_EQ(spy.Messages(), 0) << ::testing::PrintToString(spy.events);
    EXPECT_EQ(spy.Count("failed"), 1) << ::testing::PrintToString(spy.events);
    EXPECT_EQ(spy.Count("upload (background)"), 1) << ::testing::PrintToString(spy.events);
    EXPECT_FALSE(game.IsShown("Blocker"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, Text("Unable Connect Server")), 1) << log.Dump();
    // The device keeps its copy, still marked for upload, and the profile folder is untouched.
    EXPECT_EQ(a.playerPrefSO.userModel().gold, 4321);
    EXPECT_TRUE(a.playerPrefSO.HasLocalUnsavedChanges());
    EXPECT_EQ(a.playerPrefSO.AccessToken(), token) << "a lost connection is no reason to log out";
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the contents of both folders on
    // failure.
    EXPECT_TRUE(Snapshot(game.profileDir()) == onDisk) << "the profile on disk changed after a failed upload";

    // Still playable: a round starts from the start menu.
    ASSERT_TRUE(game.IsShown("StartMenu/PlayButton"));
    game.Click("StartMenu/PlayButton");
    game.Click("TutorialTapArea");
    game.Advance(2.0);
    EXPECT_EQ(a.gameStateSO.currentGameState, game::GameState::InGame);

    // The backend back on the same database and port: the next upload goes through.
    server.Start(server.port());
    ASSERT_TRUE(server.running());
    spy.events.clear();
    a.networkSaveMeEvent.Raise(true);
    // Asks the backend itself, with the token from before the outage. Gold 4321 there shows that
    // the upload was stored and that the login survived the restart.
    ASSERT_TRUE(game.RunUntil([&] { return server.Profile(token).gold == 4321; }))
        << ::testing::PrintToString(spy.events);
    EXPECT_EQ(spy.Messages(), 0) << ::testing::PrintToString(spy.events);
    EXPECT_FALSE(spy.Saw("failed"));
    // The stored profile carries the device's save_id, so it is this device's save that arrived,
    // not merely an equal amount of gold.
    EXPECT_EQ(server.Profile(token).save_id, a.playerPrefSO.userModel().save_id);
}

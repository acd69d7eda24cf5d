/*
 * Runs a NetworkManager against a local HTTP server and checks both sides of each exchange: the
 * request that went out, and the events, profile, token and log lines that came of the answer. A
 * test scripts the server's answers, calls the manager, then ticks the scene until the blocker's
 * close has been recorded. The channels write into one shared list of strings, so a single
 * comparison covers which events were raised, with which values and in which order. That list also
 * tells the wait loop when a request is over, so a test that sends several requests has to clear
 * it between them or ask for a higher count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/net/HttpClient.h"
#include "game/backend/NetworkManager.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/BoolGameEventListener.h"
#include "game/framework/FoodCollection.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameEventListener.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringGameEventListener.h"
#include "game/framework/StringStringBoolGameEvent.h"
#include "game/framework/StringStringBoolGameEventListener.h"
#include "game/framework/StringVariable.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/menus/localization/LocalizationService.h"
#include "game/profile/records/RecordJson.h"
#include "tests/profile/ProfileFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHttpServer.h"

using engine::LogLevel;
using game::NetworkManager;
using testsupport::TestHttpServer;

namespace {

// Doubles as the string the log test searches for, so it must not occur in ordinary log text.
constexpr const char* TOKEN = "tok-123";
constexpr const char* TOKEN_EXPIRE = "2026-03-02T10:00:00Z";  // a day after the fixture's now
// Gold 77 and id 9 differ from the local values the tests set (gold 5, 12 or 123, id 0 or 4), so
// an adopted answer can be told from an untouched profile.
constexpr const char* PROFILE_JSON =
    R"({"id":9,"name":"Kim","gold":77,"unlocked_stage":3,"unlocked_extreme_stage":0,"save_id":"s-1",)"
    R"("updated_at":"","user_identities":[],"user_equips":[]})";
// The token differs from TOKEN, which lets a test tell a replaced token from a kept one.
constexpr const char* TOKEN_JSON = R"({"code":0,"expire":"2026-04-01T00:00:00Z","token":"tok-new"})";

// A NetworkManager in a started scene with an HTTP client, every channel answered by a recorder, the real
// localization tables and a test server as the development backend.
class NetworkManagerTest : public profiletest::ProfileFixture {
  protected:
    NetworkManagerTest()
        : resources(std::string(CHOMPCHAIN_SOURCE_DIR) + "/data"),
          gameState(foods, levels, game::ServerEnvEnum::Development) {
        // Text() goes through LocalizationService::Instance(), so the service has to exist before
        // a test asks for a text.
        localization = std::make_unique<Localization::LocalizationService>(*store, resources);
        prefs->ResetState();
        // With this false, SaveMe raises preloadData and uploads nothing, so the upload tests
        // depend on it.
        gameState.isPreloaded = true;
        // These two values turn up in the recorded events: "open:blocker", "close:blocker" and
        // "message:message|...".
        messageMenuID.Value = "message";
        blockerID.Value = "blocker";
        scene.AddSystem(client);

        engine::GameObject& object = scene.CreateObject("NetworkManager");
        manager = &object.AddComponent<NetworkManager>(Wiring());
        // Replaces the address for Development, the environment gameState was built with, so
        // basePath() leads to the test server.
        manager->serverUrls[game::ServerEnvEnum::Development] = server.baseUrl();

        // The listeners sit on one object and append to the same vector, which is what makes the
        // order between different channels visible.
        engine::GameObject& recorder = scene.CreateObject("Recorder");
        Record(recorder, sendPinSuccess, "sendPinSuccess");
        Record(recorder, authSuccess, "authSuccess");
        Record(recorder, preloadFail, "preloadFail");
        Record(recorder, saveMeSuccess, "saveMeSuccess");
        Record(recorder, refreshPlayerInfo, "refreshPlayerInfo");
        Record(recorder, preloadSuccess, "preloadSuccess");
        Record(recorder, preloadData, "preloadData");
        Record(recorder, openMenu, "open");
        Record(recorder, closeMenu, "close");
        auto& message = recorder.AddComponent<game::StringStringBoolGameEventListener>(openMenuWithData);
        // Recorded as id, text and closable flag, for example "message:message|Phone number is
        // invalid|true".
        message.Response.Bind(
            [this](const game::NullableString& id, const game::NullableString& text, bool canClose) {
                events.push_back("message:" + id.ToString() + "|" + text.ToString() + "|" +
                                 (canClose ? "true" : "false"));
            });
        // Starting the scene switches enableNetworkDebugLog off, so a test that wants the request
        // log has to set the flag after this point.
        scene.Start();
    }
    // Members are destroyed after this body, the scene before the client, so both still exist when
    // the client is taken out.
    ~NetworkManagerTest() override { scene.RemoveSystem(client); }

    // The manager's channels and assets, all recorded by this fixture.
    NetworkManager::Wiring Wiring() {
        // Tests call this again for a second manager, which then raises the same channels and is
        // recorded in the same list. The profile is read from prefs at the moment of the call.
        return {
            .gameStateSO = gameState,
            .playerPrefSO = *prefs,
            .messageMenuID = messageMenuID,
            .blockerID = blockerID,
            .networkSendPinSuccessEvent = sendPinSuccess,
            .networkAuthSuccessEvent = authSuccess,
            .networkPreloadSuccessEvent = preloadSuccess,
            .networkPreloadFailEvent = preloadFail,
            .networkSaveMeSuccessEvent = saveMeSuccess,
            .openMenuEvent = openMenu,
            .closeMenuEvent = closeMenu,
            .openMenuWithDataEvent = openMenuWithData,
            .preloadDataEvent = preloadData,
            .refreshPlayerInfoEvent = refreshPlayerInfo,
        };
    }

    // The type of the channel picks the overload. The name is captured by value because the
    // parameter is gone by the time the channel is raised.
    void Record(engine::GameObject& recorder, game::GameEvent& channel, std::string name) {
        auto& listener = recorder.AddComponent<game::GameEventListener>(channel);
        listener.response.Bind([this, name] { events.push_back(name); });
    }
    // The flag becomes part of the entry, so preloadSuccess raised with false is recorded as
    // "preloadSuccess:false".
    void Record(engine::GameObject& recorder, game::BoolGameEvent& channel, std::string name) {
        auto& listener = recorder.AddComponent<game::BoolGameEventListener>(channel);
        listener.Response.Bind(
            [this, name](const bool& value) { events.push_back(name + ":" + (value ? "true" : "false")); });
    }
    // The id becomes part of the entry, so closing the blocker is recorded as "close:blocker", the
    // exact string Closes() counts.
    void Record(engine::GameObject& recorder, game::StringGameEvent& channel, std::string name) {
        auto& listener = recorder.AddComponent<game::StringGameEventListener>(channel);
        listener.Response.Bind(
            [this, name](const game::NullableString& id) { events.push_back(name + ":" + id.ToString()); });
    }

    // Stores a token that is still valid at the fixture's time. Calling it again puts TOKEN back
    // after a request has replaced or cleared it.
    void LogIn() {
        game::TokenModel token;
        token.token = TOKEN;
        token.expire = TOKEN_EXPIRE;
        prefs->SetAccessToken(&token);
    }

    // Counts from the last events.clear(), not from the start of the test.
    int Closes() const { return static_cast<int>(std::count(events.begin(), events.end(), "close:blocker")); }
    /// Runs frames until `closes` requests have completed (each ends with the blocker's close).
    void Complete(int closes = 1) {
        // The limit is ten seconds of real time, so a request that does not finish fails the test
        // instead of hanging it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Closes() < closes && std::chrono::steady_clock::now() < end) {
            // Answers reach the manager while the scene ticks; the short sleep leaves real time
            // for the exchange with the server between two ticks.
            scene.Tick(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT leaves only this helper. The calling test runs on, so after "no
        // completion" its own checks are likely to fail as well.
        ASSERT_GE(Closes(), closes) << "no completion";
    }
    /// A few frames of real time, for requests that must not have been sent.
    void Idle() {
        // Twenty ticks with 2 ms between them give at least 40 ms of real time. A request sent by
        // mistake has that long to show up, so this wait gives evidence and not proof.
        for (int i = 0; i < 20; ++i) {
            scene.Tick(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static std::string Text(const std::string& key) {
        return Localization::LocalizationService::Instance()->GetTextByKey(key);
    }

    // Declared first and therefore destroyed last: the server outlives the client and the scene
    // that talk to it.
    TestHttpServer server;
    engine::Resources resources;
    engine::HttpClient client;
    engine::Scene scene;
    // Both collections stand before gameState because its constructor is given them.
    game::FoodCollection foods;
    game::LevelCollection levels;
    game::GameStateSO gameState;
    std::unique_ptr<Localization::LocalizationService> localization;
    game::StringVariable messageMenuID;
    game::StringVariable blockerID;
    game::GameEvent sendPinSuccess, authSuccess, preloadFail, saveMeSuccess, refreshPlayerInfo;
    game::BoolGameEvent preloadSuccess, preloadData;
    game::StringGameEvent openMenu, closeMenu;
    game::StringStringBoolGameEvent openMenuWithData;
    // Not owned: the component belongs to an object in the scene, and the pointer dangles once
    // that object is destroyed.
    NetworkManager* manager = nullptr;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(NetworkManagerTest, EveryRequestHasItsWireForm) {
    LogIn();
    prefs->userModel().gold = 12;
    // SaveMe sends nothing without this flag, and its row in the table expects a request.
    prefs->SetHasLocalUnsavedChanges(true);
    // Serialised before the loop. The GetMe row runs ahead of SaveMe but puts its answer into
    // gameState.tempServerUserModel, so the upload still has to match this text exactly.
    const std::string profile = game::ToJson(prefs->userModel());
    server.Answer("GET", "/api/v1/app/version/android", TestHttpServer::Reply(200, R"({"version":"1.0.0"})"));
    server.Answer("GET", "/api/v1/refresh_token", TestHttpServer::Reply(200, TOKEN_JSON));
    server.Answer("GET", "/api/v1/me", TestHttpServer::Reply(200, PROFILE_JSON));
    server.Answer("PUT", "/api/v1/me", TestHttpServer::Reply(200, PROFILE_JSON));
    server.Answer("POST", "/api/v1/users/login", TestHttpServer::Reply(200, R"({"status":1,"pin":""})"));
    server.Answer("POST", "/api/v1/users/phone_pin", TestHttpServer::Reply(200, R"({"status":1,"pin":""})"));
    server.Answer("POST", "/api/v1/auth", TestHttpServer::Reply(200, TOKEN_JSON));

    struct Case {
        const char* name;
        std::function<void()> send;
        const char* method;
        const char* path;
        // Whether the request must carry the bearer token. Where it is false, the header must be
        // absent.
        bool authorized;
        std::string body;
    } cases[] = {
        {"GetVersion", [&] { manager->GetVersion(false); }, "GET", "/api/v1/app/version/android", false, ""},
        {"RefreshToken", [&] { manager->RefreshToken(false); }, "GET", "/api/v1/refresh_token", true, ""},
        {"GetMe", [&] { manager->GetMe(false); }, "GET", "/api/v1/me", true, ""},
        {"SaveMe", [&] { manager->SaveMe(false); }, "PUT", "/api/v1/me", true, profile},
        {"Login", [&] { manager->Login("mobile", "65-81234567"); }, "POST", "/api/v1/users/login", false,
         R"({"platform":"mobile","platform_user_id":"65-81234567","pin":""})"},
        {"SendPin", [&] { manager->SendPin("65-81234567"); }, "POST", "/api/v1/users/phone_pin", false,
         R"({"phone":"65-81234567"})"},
        {"Auth", [&] { manager->Auth("mobile", "65-81234567", "4321"); }, "POST", "/api/v1/auth", false,
         R"({"platform":"mobile","platform_user_id":"65-81234567","pin":"4321"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RefreshToken and Auth replace the token: put the known one back for the next request.
        LogIn();
        events.clear();
        // The server keeps its requests across rows, so each row compares with the count before
        // it. Exactly one more means that back() is this row's request.
        const std::size_t before = server.requests().size();
        c.send();
        Complete();
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const auto& seen = requests.back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.path, c.path);
        EXPECT_EQ(seen.body, c.body);
        // LogIn() ran for every row, so a missing Authorization header is the request's own form
        // and not the result of having no token.
        if (c.authorized)
            EXPECT_EQ(seen.Header("Authorization"), std::string("Bearer ") + TOKEN);
        else
            EXPECT_FALSE(seen.HasHeader("Authorization"));
        // Foreground: the blocker is shown first and closed last.
        ASSERT_FALSE(events.empty());
        // SendPin is the exception because the player is logged in here: it reports success inside
        // the call, before the blocker opens. The name is compared as a std::string, since
        // comparing two char pointers would compare addresses.
        EXPECT_EQ(events.front(), c.name == std::string("SendPin") ? "sendPinSuccess" : "open:blocker");
        EXPECT_EQ(events.back(), "close:blocker");
    }
}

TEST_F(NetworkManagerTest, SuccessesFillTheSharedAssetsAndRaiseTheirChannels) {
    server.Answer("GET", "/api/v1/app/version/android", TestHttpServer::Reply(200, R"({"version":"1.2.0"})"));
    manager->GetVersion(true);
    Complete();
    EXPECT_EQ(gameState.serverRequiredVersion, "1.2.0");
    // In the background the blocker is not opened, yet its close is still raised, which is why
    // Complete() works for both kinds. The value on preloadSuccess is the background flag that was
    // passed in.
    EXPECT_EQ(events, (Events{"preloadSuccess:true", "close:blocker"}));

    LogIn();
    server.Answer("GET", "/api/v1/refresh_token", TestHttpServer::Reply(200, TOKEN_JSON));
    events.clear();
    manager->RefreshToken(false);
    Complete();
    EXPECT_EQ(prefs->AccessToken(), "tok-new");
    EXPECT_TRUE(prefs->isRefreshedToken);
    // The same channel now carries false, because this request ran in the foreground.
    EXPECT_EQ(events, (Events{"open:blocker", "preloadSuccess:false", "close:blocker"}));

    server.Answer("GET", "/api/v1/me", TestHttpServer::Reply(200, PROFILE_JSON));
    events.clear();
    manager->GetMe(true);
    Complete();
    // GetMe leaves the server's profile here as a separate copy, while SaveMe puts its answer into
    // the local profile.
    ASSERT_TRUE(gameState.tempServerUserModel);
    EXPECT_EQ(gameState.tempServerUserModel->gold, 77);
    EXPECT_EQ(gameState.tempServerUserModel->id, 9);
    EXPECT_EQ(events, (Events{"preloadSuccess:true", "close:blocker"}));

    server.Answer(
        "POST", "/api/v1/auth",
        TestHttpServer::Reply(200, R"({"code":0,"expire":"2026-05-01T00:00:00Z","token":"tok-auth"})"));
    events.clear();
    manager->Auth("mobile", "65-1", "1111");
    Complete();
    EXPECT_EQ(prefs->AccessToken(), "tok-auth");
    // The new expiry of 1 May 2026 lies after the fixture's time of 1 March 2026, 10:00, so the
    // stored token counts as valid.
    EXPECT_TRUE(prefs->IsAccessTokenValid());
    EXPECT_EQ(events, (Events{"open:blocker", "authSuccess", "close:blocker"}));

    server.Answer("POST", "/api/v1/users/login", TestHttpServer::Reply(200, R"({"status":1,"pin":"9999"})"));
    // Starts the login without a token. Its success is announced on the same channel as a sent
    // PIN, and only once, after the answer.
    prefs->SetAccessToken(nullptr);
    events.clear();
    manager->Login("mobile", "65-1");
    Complete();
    EXPECT_EQ(events, (Events{"open:blocker", "sendPinSuccess", "close:blocker"}));
}

TEST_F(NetworkManagerTest, AForegroundUploadAdoptsTheAnswerThenReportsAndRefreshes) {
    LogIn();
    prefs->userModel().gold = 5;
    prefs->SetHasLocalUnsavedChanges(true);
    server.Answer("PUT", "/api/v1/me", TestHttpServer::Reply(200, PROFILE_JSON));
    manager->SaveMe(false);
    Complete();
    // 5 became 77 and the id became 9, so the whole answer was taken over and not just the fields
    // that had changed locally.
    EXPECT_EQ(prefs->userModel().gold, 77);
    EXPECT_EQ(prefs->userModel().id, 9);
    EXPECT_EQ(events, (Events{"open:blocker", "saveMeSuccess", "refreshPlayerInfo", "close:blocker"}));

    // In the background the answer is adopted just the same, and nothing is announced.
    prefs->userModel().gold = 5;
    // SaveMe skips a profile without unsaved changes, so the flag has to be set for the second
    // upload to go out.
    prefs->SetHasLocalUnsavedChanges(true);
    events.clear();
    manager->SaveMe(true);
    Complete();
    EXPECT_EQ(prefs->userModel().gold, 77);
    EXPECT_EQ(events, (Events{"close:blocker"}));
}

// A 200 whose body is not the record asked for is a failure: nothing is adopted or stored, the token is kept.
TEST_F(NetworkManagerTest, ASuccessThatIsNotTheExpectedRecordIsAFailureAndChangesNothing) {
    // The part of the profile the broken rows share. Each of those rows then spoils or leaves out
    // one field, so a failure points at the check for that field.
    const std::string profile = R"("name":"Kim","save_id":"s-1","user_identities":[],"user_equips":[])";
    const struct Case {
        const char* name;
        const char* method;
        const char* path;
        // Two numbers are picked with care. 9007199254740992 is 2^53, from where on a double no
        // longer tells every integer from the next. 2000000000 still fits a 32-bit int, so that
        // row needs a check against the stage range and not just a parse that overflows.
        std::string body;
    } cases[] = {
        {"empty profile from GET", "GET", "/api/v1/me", "{}"},
        {"empty profile from PUT", "PUT", "/api/v1/me", "{}"},
        {"no gold", "PUT", "/api/v1/me",
         R"({"id":9,"unlocked_stage":3,"unlocked_extreme_stage":0,)" + profile + "}"},
        {"no stage", "GET", "/api/v1/me", R"({"id":9,"gold":7,"unlocked_extreme_stage":0,)" + profile + "}"},
        {"null id", "GET", "/api/v1/me",
         R"({"id":null,"gold":7,"unlocked_stage":3,"unlocked_extreme_stage":0,)" + profile + "}"},
        {"negative gold", "PUT", "/api/v1/me",
         R"({"id":9,"gold":-5,"unlocked_stage":3,"unlocked_extreme_stage":0,)" + profile + "}"},
        {"gold beyond what JSON holds exactly", "GET", "/api/v1/me",
         R"({"id":9,"gold":9007199254740992,"unlocked_stage":3,"unlocked_extreme_stage":0,)" + profile + "}"},
        {"negative stage", "GET", "/api/v1/me",
         R"({"id":9,"gold":7,"unlocked_stage":-1,"unlocked_extreme_stage":0,)" + profile + "}"},
        {"stage beyond the table", "PUT", "/api/v1/me",
         R"({"id":9,"gold":7,"unlocked_stage":3,"unlocked_extreme_stage":2000000000,)" + profile + "}"},
        {"unreadable time", "GET", "/api/v1/me",
         R"({"id":9,"gold":7,"unlocked_stage":3,"unlocked_extreme_stage":0,"updated_at":"soon",)" + profile +
             "}"},
        {"empty refresh", "GET", "/api/v1/refresh_token", "{}"},
        {"refresh without a token", "GET", "/api/v1/refresh_token",
         R"({"code":0,"expire":"2026-04-01T00:00:00Z"})"},
        {"refresh with an empty token", "GET", "/api/v1/refresh_token",
         R"({"code":0,"expire":"2026-04-01T00:00:00Z","token":""})"},
        {"refresh with an unreadable expiry", "GET", "/api/v1/refresh_token",
         R"({"code":0,"expire":"tomorrow","token":"tok-new"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogIn();
        // Starts each row from the same known profile, so the checks below can't pass on values
        // left by an earlier row.
        prefs->userModel() = {};
        prefs->userModel().id = 4;
        prefs->userModel().gold = 123;
        prefs->userModel().unlocked_stage = 6;
        // Needed by the PUT rows, which would otherwise send nothing and wait in vain for the
        // blocker's close.
        prefs->SetHasLocalUnsavedChanges(true);
        // The raw stored text, compared again after the answer, shows a write even if the profile
        // in memory looks unchanged.
        const std::string storedBefore = store->GetString("user");
        gameState.tempServerUserModel.reset();
        server.Answer(c.method, c.path, TestHttpServer::Reply(200, c.body));
        events.clear();
        // Created anew in each row, so the single warning expected below belongs to this row
        // alone.
        testsupport::LogCapture log;
        const std::string method = c.method;
        const std::string path = c.path;
        // The path and method choose the call. All three run in the background, so the same two
        // events are expected whichever record was refused.
        if (path == "/api/v1/refresh_token") {
            manager->RefreshToken(true);
        } else if (method == "GET") {
            manager->GetMe(true);
        } else {
            manager->SaveMe(true);
        }
        Complete();
        EXPECT_EQ(events, (Events{"preloadFail", "close:blocker"})) << "the failure path runs";
        EXPECT_EQ(prefs->AccessToken(), TOKEN) << "the token is kept";
        EXPECT_FALSE(gameState.tempServerUserModel) << "nothing is taken as the server's copy";
        EXPECT_EQ(prefs->userModel().gold, 123);
        EXPECT_EQ(prefs->userModel().id, 4);
        EXPECT_EQ(store->GetString("user"), storedBefore) << "nothing is stored";
        // Matches only the common start of the warning, so one check serves both profile and token
        // rows.
        EXPECT_EQ(log.Count(LogLevel::Warning, "The server's answer is not a"), 1) << log.Dump();
    }
}

// A level won, then a gacha spin before the first answer: the uploads go one at a time, the first answer (the
// gold before the spin) is not adopted over the newer profile, and a game stopped before the second answer
// keeps the newer state.
TEST_F(NetworkManagerTest, UploadsGoOneAtATimeAndAnOlderAnswerNeverReplacesANewerProfile) {
    LogIn();
    auto answer = TestHttpServer::Reply(200, "");
    // A held answer stays on the server until ReleaseOne(), which keeps the first upload in flight
    // for as long as the test needs.
    answer.held = true;
    // Sends back the profile that was uploaded, with id 9 added. The local id is 0, so an adopted
    // answer shows in the id even where the gold is equal.
    answer.bodyFrom = [](const TestHttpServer::Request& request) {
        game::UserModel stored = game::ParseRecord<game::UserModel>(request.body).value_or(game::UserModel{});
        stored.id = 9;
        return game::ToJson(stored);
    };
    server.Answer("PUT", "/api/v1/me", answer);
    // Parses the PUT requests received so far in order of arrival, so puts()[0] is the first
    // upload and puts()[1] the second.
    const auto puts = [this] {
        std::vector<game::UserModel> bodies;
        for (const auto& r : server.requests())
            if (r.method == "PUT") bodies.push_back(*game::ParseRecord<game::UserModel>(r.body));
        return bodies;
    };
    const auto waitForPuts = [&](std::size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (puts().size() < count && std::chrono::steady_clock::now() < end) {
            scene.Tick(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Equality and not "at least": an upload too many fails the wait as well.
        return puts().size() == count;
    };

    prefs->userModel().gold = 100;  // a level won
    // The gold is written to the device before the upload. That stored state is what the restart
    // at the end of the test has to find.
    prefs->SaveUserInPlayerPref();
    manager->SaveMe(true);
    ASSERT_TRUE(waitForPuts(1));
    prefs->userModel().gold = 40;  // a spin, before the answer
    prefs->SaveUserInPlayerPref();
    manager->SaveMe(true);
    // The second upload must stay back while the first is held; absence can only be checked by
    // letting some time pass.
    Idle();
    EXPECT_EQ(puts().size(), 1u) << "the second upload waits for the first answer";

    server.ReleaseOne();
    // The list has not been cleared in this test, so this waits for the first close since the
    // start, that of the first upload.
    Complete(1);
    EXPECT_EQ(prefs->userModel().gold, 40) << "the older answer put the gold of before the spin back";
    EXPECT_EQ(prefs->userModel().id, 0) << "nothing of the older answer was adopted";
    // There is no further SaveMe call here: the manager sends the waiting upload by itself. It
    // carries gold 40, the profile after the spin, and not a repeat of 100.
    ASSERT_TRUE(waitForPuts(2)) << "the newer profile goes up once the first has answered";
    EXPECT_EQ(puts()[1].gold, 40);

    // The game stops before the second answer: the device keeps the newer state.
    Restart();
    // Rebuilt on the store as it is after the restart, as the constructor did for the first run.
    localization = std::make_unique<Localization::LocalizationService>(*store, resources);
    prefs->ResetState();
    // The next run has a manager of its own, made with the new profile; the old one hears no late answer.
    scene.DestroyImmediate(manager->gameObject());
    manager = &scene.CreateObject("NetworkManager").AddComponent<NetworkManager>(Wiring());
    EXPECT_EQ(prefs->userModel().gold, 40);
    EXPECT_TRUE(prefs->HasLocalUnsavedChanges()) << "the next run uploads it again";
}

TEST_F(NetworkManagerTest, AnUploadNeedsAValidTokenUnsavedChangesAndACompletedLoad) {
    server.Answer("PUT", "/api/v1/me", TestHttpServer::Reply(200, PROFILE_JSON));

    prefs->SetHasLocalUnsavedChanges(true);
    game::TokenModel expired;
    expired.token = TOKEN;
    expired.expire = "2026-03-01T10:00:00Z";  // exactly now: no longer valid
    prefs->SetAccessToken(&expired);
    // Refused for its token alone, since unsaved changes and a completed load are both given. Even
    // in the foreground it raises no event, not even the blocker.
    manager->SaveMe(false);

    LogIn();
    // Now the token is valid and the missing unsaved changes are the only reason to skip the
    // upload.
    prefs->SetHasLocalUnsavedChanges(false);
    manager->SaveMe(true);
    Idle();
    // Covers both calls above.
    EXPECT_TRUE(events.empty());

    prefs->SetHasLocalUnsavedChanges(true);
    gameState.isPreloaded = false;
    manager->SaveMe(false);
    Idle();
    // Before the load has completed, a save asks for the load instead of uploading, and the
    // blocker stays closed.
    EXPECT_EQ(events, (Events{"preloadData:true"}));
    // Holds for the whole test: none of the three calls reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(NetworkManagerTest, APinResendWhileLoggedInReportsSuccessAtOnceAndAgainOnTheAnswer) {
    LogIn();
    server.Answer("POST", "/api/v1/users/phone_pin", TestHttpServer::Reply(200, R"({"status":1,"pin":""})"));
    manager->SendPin("65-81234567");
    // Checked before the first tick, so both events must have been raised inside SendPin itself.
    EXPECT_EQ(events, (Events{"sendPinSuccess", "open:blocker"}));
    Complete();
    EXPECT_EQ(events, (Events{"sendPinSuccess", "open:blocker", "sendPinSuccess", "close:blocker"}));
}

TEST_F(NetworkManagerTest, FailuresPickTheirTextFromTheErrorBody) {
    // These checks keep the table honest: a missing key could give the same placeholder on both
    // sides, and the rows would pass without a real text.
    ASSERT_EQ(Text("Unauthorized").find("[ERROR KEY"), std::string::npos);
    ASSERT_EQ(Text("Unable Connect Server").find("[ERROR KEY"), std::string::npos);
    ASSERT_EQ(Text("Server error has occured").find("[ERROR KEY"), std::string::npos);
    struct Case {
        const char* name;
        int status;
        const char* body;
        // The text follows from the body. With err_code 7 the player reads the server's own
        // message, with 500 or 503 the localised server error, and with a body that can't be read
        // as the expected JSON the connection text, even when the status is 200.
        std::string text;
        bool clearsToken;
    } cases[] = {
        // Only err_code decides, not the HTTP status.
        {"err_code 401", 403, R"({"err_code":401,"message":"token expired"})", Text("Unauthorized"), true},
        {"user_unauthorized", 400, R"({"err_code":0,"message":"user_unauthorized"})", Text("Unauthorized"),
         true},
        {"empty message", 500, R"({"err_code":500,"message":""})", Text("Server error has occured"), false},
        {"no message", 500, R"({"err_code":500})", Text("Server error has occured"), false},
        {"server's message", 422, R"({"err_code":7,"message":"Phone number is invalid"})",
         "Phone number is invalid", false},
        // The server's own failure is told in the player's language, its words only logged.
        {"storage outage", 503, R"({"err_code":503,"message":"Service unavailable"})",
         Text("Server error has occured"), false},
        {"HTML error page", 502, "<html><body><h1>502 Bad Gateway</h1></body></html>",
         Text("Unable Connect Server"), false},
        {"empty body", 500, "", Text("Unable Connect Server"), false},
        {"JSON but no object", 500, "[1,2,3]", Text("Unable Connect Server"), false},
        {"garbage success", 200, "{not json", Text("Unable Connect Server"), false},
        {"success of the wrong kind", 200, R"({"gold":"lots"})", Text("Unable Connect Server"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows that clear the token would otherwise leave the next one logged out.
        LogIn();
        server.Answer("GET", "/api/v1/me", TestHttpServer::Reply(c.status, c.body));
        events.clear();
        testsupport::LogCapture log;
        manager->GetMe(false);
        Complete();
        // The message opens while the blocker is still up, and the final true lets the player
        // close it.
        EXPECT_EQ(events, (Events{"open:blocker", "message:message|" + c.text + "|true", "close:blocker"}));
        // The text shown to the player is also logged as an error, exactly once.
        EXPECT_EQ(log.Count(LogLevel::Error, c.text), 1) << log.Dump();
        EXPECT_EQ(prefs->AccessToken().empty(), c.clearsToken);
        EXPECT_FALSE(gameState.tempServerUserModel);
        if (c.clearsToken) {
            // The server's message is kept as a debug line, before the error.
            ASSERT_GE(log.lines().size(), 2u);
            EXPECT_EQ(
                log.Count(LogLevel::Debug,
                          c.name == std::string("user_unauthorized") ? "user_unauthorized" : "token expired"),
                1);
        }
    }
}

TEST_F(NetworkManagerTest, NoAnswerAtAllIsUnableToConnect) {
    {
        // The inner block ends this server before the request is made, so the override points at
        // an address where it no longer answers.
        TestHttpServer gone;
        ASSERT_TRUE(manager->SetServerUrlOverride(gone.baseUrl()));
    }
    manager->Auth("mobile", "65-1", "1234");
    Complete();
    EXPECT_EQ(events, (Events{"open:blocker", "message:message|" + Text("Unable Connect Server") + "|true",
                              "close:blocker"}));
}

TEST_F(NetworkManagerTest, ABackgroundFailureRaisesTheFailChannelAndShowsNothing) {
    LogIn();
    server.Answer("GET", "/api/v1/me", TestHttpServer::Reply(500, R"({"err_code":500,"message":"db down"})"));
    testsupport::LogCapture log;
    manager->GetMe(true);
    Complete();
    // No message menu here. The server's words "db down" go to the log as a warning, and err_code
    // 500 leaves the token in place for the next step.
    EXPECT_EQ(events, (Events{"preloadFail", "close:blocker"}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "db down"), 1);

    // A background unauthorised answer clears the token and, this once, tells the player the login expired.
    server.Answer("GET", "/api/v1/refresh_token",
                  TestHttpServer::Reply(401, R"({"err_code":401,"message":"user_unauthorized"})"));
    events.clear();
    manager->RefreshToken(true);
    Complete();
    EXPECT_EQ(events,
              (Events{"preloadFail", "message:message|" + Text("Unauthorized") + "|true", "close:blocker"}));
    EXPECT_TRUE(prefs->AccessToken().empty());
    EXPECT_FALSE(prefs->IsAccessTokenValid());
    // With no token left, another refused request says nothing more.
    events.clear();
    // The server refuses in the same way as before; only the missing token makes the difference,
    // so a player isn't told twice about one expired login.
    manager->RefreshToken(true);
    Complete();
    EXPECT_EQ(events, (Events{"preloadFail", "close:blocker"}));
}

TEST_F(NetworkManagerTest, NeitherTokenNorPinNorBodiesReachTheLog) {
    testsupport::LogCapture log;
    // The request log on, as a developer would switch it on to look: still nothing secret may appear.
    manager->enableNetworkDebugLog = true;
    LogIn();
    server.Answer("GET", "/api/v1/refresh_token", TestHttpServer::Reply(200, TOKEN_JSON));
    server.Answer("POST", "/api/v1/auth", TestHttpServer::Reply(200, TOKEN_JSON));
    manager->RefreshToken(false);
    manager->Auth("mobile", "65-81234567", "4321");
    // Both requests were started without waiting in between, so two closes have to arrive before
    // the log is complete.
    Complete(2);
    // Shows that the request log really was on. Without it, the search for secrets would also pass
    // on an empty log.
    EXPECT_GE(log.Count(LogLevel::Debug, "/api/v1/auth"), 1) << log.Dump();
    // The phone number is searched without its "65-" prefix, so it is found even if a log line
    // writes the prefix differently.
    for (const char* secret : {TOKEN, "tok-new", "4321", "81234567"})
        EXPECT_FALSE(log.Contains(secret)) << secret << "\n" << log.Dump();
}

TEST_F(NetworkManagerTest, TheBaseUrlFollowsTheServerEnvironmentUnlessOverridden) {
    manager->serverUrls[game::ServerEnvEnum::Production] = "https://api.example.test";
    EXPECT_EQ(manager->basePath(), server.baseUrl());
    gameState.ResetState();  // selects Production
    EXPECT_EQ(manager->basePath(), "https://api.example.test");

    testsupport::LogCapture log;
    EXPECT_TRUE(manager->SetServerUrlOverride("http://127.0.0.1:9003/"));
    // The slash at the end is dropped from an accepted override.
    EXPECT_EQ(manager->basePath(), "http://127.0.0.1:9003");
    // Refused are other schemes, a missing scheme, a path, user info, and the ports 0 and 99999,
    // which lie outside 1 to 65535. After each refusal the earlier override stays in force.
    for (const char* bad : {"ftp://127.0.0.1", "127.0.0.1:9003", "http://127.0.0.1:9003/api", "file:///tmp",
                            "http://user:pw@host", "http://host:0", "http://host:99999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(manager->SetServerUrlOverride(bad));
        EXPECT_EQ(manager->basePath(), "http://127.0.0.1:9003");
    }
    // The capture spans the loop, so this is one error for each of the seven bad addresses, and
    // none for the accepted one.
    EXPECT_EQ(log.Count(LogLevel::Error, "http or https base URL"), 7);
    // An empty string takes the override away, and the address of the selected environment,
    // Production here, applies again.
    EXPECT_TRUE(manager->SetServerUrlOverride(""));
    EXPECT_EQ(manager->basePath(), "https://api.example.test");
}

TEST_F(NetworkManagerTest, DebugLoggingIsSwitchedOffWhenTheSceneStarts) {
    // A scene of its own is needed because the fixture's scene has already been started.
    engine::Scene other;
    auto& fresh = other.CreateObject("Net").AddComponent<NetworkManager>(Wiring());
    fresh.enableNetworkDebugLog = true;
    other.Start();
    EXPECT_FALSE(fresh.enableNetworkDebugLog);
    // These three entries come from the manager itself, since nothing in this test adds one.
    EXPECT_EQ(fresh.serverUrls.size(), 3u);
}

TEST_F(NetworkManagerTest, ADestroyedManagerIsNotCalledBack) {
    server.Answer("GET", "/api/v1/app/version/android", TestHttpServer::Reply(200, R"({"version":"2.0"})"));
    manager->GetVersion(false);
    // The request is still in flight when its manager goes away.
    scene.DestroyImmediate(manager->gameObject());
    // Complete() can't be used here: no close will come, so it would wait its ten seconds and then
    // fail.
    Idle();
    // The blocker's close is missing too, because a destroyed manager raises nothing more.
    EXPECT_EQ(events, (Events{"open:blocker"}));
    EXPECT_FALSE(gameState.serverRequiredVersion);
}

// A slow start: the load's refresh is still in flight when a save or a login asks for the load again. A
// second refresh would present the token the first has just replaced and log the player out.
TEST_F(NetworkManagerTest, ALoadStepAskedForAgainWhileInFlightIsSentOnceAndEndsInTheForegroundIfAskedSo) {
    const struct Case {
        const char* name;
        TestHttpServer::Response answer;
        bool foregroundJoins;
        // A foreground call that joins opens the blocker and turns the result into a foreground
        // one, hence preloadSuccess:false. When the request is refused, both sides hear of it:
        // preloadFail for the background load and the message for the player.
        Events expected;
    } cases[] = {
        {"background, joined in the background",
         TestHttpServer::Reply(200, TOKEN_JSON),
         false,
         {"preloadSuccess:true", "close:blocker"}},
        {"background, joined in the foreground",
         TestHttpServer::Reply(200, TOKEN_JSON),
         true,
         {"open:blocker", "preloadSuccess:false", "close:blocker"}},
        {"refused, joined in the foreground",
         TestHttpServer::Reply(500, R"({"err_code":500,"message":"db down"})"),
         true,
         {"open:blocker", "preloadFail", "message:message|" + Text("Server error has occured") + "|true",
          "close:blocker"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful row stores "tok-new", so the known token is put back before the next.
        LogIn();
        TestHttpServer::Response held = c.answer;
        held.held = true;
        server.Answer("GET", "/api/v1/refresh_token", held);
        // Counts over the server's whole life, which is why each row compares with the number
        // before it.
        const auto refreshes = [this] {
            int n = 0;
            for (const auto& r : server.requests())
                n += r.path == "/api/v1/refresh_token";
            return n;
        };
        const int before = refreshes();
        events.clear();
        manager->RefreshToken(true);
        manager->RefreshToken(true);  // a save before the load completed
        if (c.foregroundJoins) manager->RefreshToken(false);
        Idle();
        EXPECT_EQ(refreshes(), before + 1) << "the step in flight was sent again";
        server.ReleaseOne();
        Complete();
        // More frames after the close, so a second request or a repeated event would still be
        // caught by the two checks below.
        Idle();
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(refreshes(), before + 1);
    }
    // Once answered, the next load asks again.
    server.Answer("GET", "/api/v1/refresh_token", TestHttpServer::Reply(200, TOKEN_JSON));
    events.clear();
    // The list was cleared, so completing here takes a new request. A manager that still believed
    // the old one was in flight would send nothing, and the wait would fail.
    manager->RefreshToken(true);
    Complete();
    EXPECT_EQ(events, (Events{"preloadSuccess:true", "close:blocker"}));
}

// The backend answers every success with 200; another 2xx, even with a good profile, is not one.
TEST_F(NetworkManagerTest, AnyOtherSuccessStatusIsTheFailurePathAndChangesNothing) {
    // A well-formed profile with gold 0, so wrongly adopting it would wipe out the local 123. The
    // status alone must be the reason for the refusal.
    const std::string zeroGold =
        R"({"id":9,"name":"Kim","gold":0,"unlocked_stage":0,"unlocked_extreme_stage":0,"save_id":"s-1",)"
        R"("updated_at":"","user_identities":[],"user_equips":[]})";
    for (int status : {201, 203, 204, 299}) {
        SCOPED_TRACE(status);
        LogIn();
        prefs->userModel() = {};
        prefs->userModel().gold = 123;
        prefs->SetHasLocalUnsavedChanges(true);
        const std::string storedBefore = store->GetString("user");
        server.Answer("PUT", "/api/v1/me", TestHttpServer::Reply(status, zeroGold));
        events.clear();
        testsupport::LogCapture log;
        manager->SaveMe(false);
        Complete();
        // The player gets the connection text, as with an unreadable answer, and the status itself
        // only goes to the log.
        EXPECT_EQ(events,
                  (Events{"open:blocker", "message:message|" + Text("Unable Connect Server") + "|true",
                          "close:blocker"}));
        EXPECT_EQ(prefs->userModel().gold, 123);
        EXPECT_EQ(store->GetString("user"), storedBefore);
        EXPECT_EQ(log.Count(LogLevel::Warning, "status " + std::to_string(status)), 1) << log.Dump();
    }
}

// Deleting the account: only its 204 unlinks the profile, which keeps its progress and plays on offline.
TEST_F(NetworkManagerTest, ADeletedAccountLeavesTheLocalProfileUnlinkedAndAnyOtherAnswerChangesNothing) {
    const struct Case {
        const char* name;
        TestHttpServer::Response answer;
        bool deleted;
        // A localisation key and not a finished text; the checks below look it up through Text().
        const char* says;
    } cases[] = {
        {"server error", TestHttpServer::Reply(503, R"({"err_code":503,"message":"storage is down"})"), false,
         "Server error has occured"},
        {"a 200 is not the contract's answer", TestHttpServer::Reply(200, PROFILE_JSON), false,
         "Unable Connect Server"},
        {"deleted", TestHttpServer::Reply(204, ""), true, "Account Deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogIn();
        // Links the profile to an account again in every row, with id 9 and one identity, so there
        // is something to unlink.
        prefs->InitUserWithServerData(*game::ParseRecord<game::UserModel>(
            R"({"id":9,"name":"Kim","gold":77,"unlocked_stage":3,"unlocked_extreme_stage":0,"save_id":"s-1",)"
            R"("updated_at":"","user_identities":[{"id":4,"masked_platform_user_id":"****678"}],"user_equips":[]})"));
        server.Answer("DELETE", "/api/v1/me", c.answer);
        events.clear();
        const std::size_t before = server.requests().size();
        manager->DeleteAccount();
        Complete();
        // Deleting takes a single request, with no upload before or after it.
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().back().method, "DELETE");
        EXPECT_EQ(server.requests().back().Header("Authorization"), std::string("Bearer ") + TOKEN);
        const game::UserModel& user = prefs->userModel();
        EXPECT_EQ(user.gold, 77) << "the progress stays on the device";
        EXPECT_EQ(user.unlocked_stage, 3);
        if (c.deleted) {
            // Unlinked means id 0, no identities and no token, while gold 77 and stage 3 from the
            // checks above remain.
            EXPECT_EQ(user.id, 0);
            EXPECT_TRUE(user.user_identities.empty());
            EXPECT_TRUE(prefs->AccessToken().empty());
            // The blocker closes before the message here, the reverse of the other foreground
            // calls. Complete() stops after the tick that recorded the close, so the message and
            // the refresh have to be raised in that same tick to be in the list.
            EXPECT_EQ(events, (Events{"open:blocker", "close:blocker",
                                      "message:message|" + Text(c.says) + "|true", "refreshPlayerInfo"}));
        } else {
            EXPECT_EQ(user.id, 9);
            EXPECT_EQ(user.user_identities.size(), 1u);
            EXPECT_EQ(prefs->AccessToken(), TOKEN);
            EXPECT_EQ(events,
                      (Events{"open:blocker", "close:blocker", "message:message|" + Text(c.says) + "|true"}));
        }
    }
}

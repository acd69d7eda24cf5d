/*
 * Runs the game's start-up routine in a real scene over a temporary preference store and checks
 * what it asks for, in which order, and what it leaves behind. A test may first write a profile or
 * token to disk and set the answers of a fake backend; Run then builds the preloader and ticks the
 * scene once. Requests travel through event channels: an answered one calls PreloadData again with
 * the same flag, which takes the load to its next step, while an unanswered one leaves it waiting.
 * Scene preparation and backend traffic are recorded in two separate lists.
 */
#include "game/gameplay/Preloader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/BoolGameEventListener.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/EquipCollection.h"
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
#include "game/profile/PlayerPrefSO.h"
#include "game/profile/records/RecordJson.h"
#include "tests/support/LogCapture.h"

using namespace game;

namespace {

// A parameterised test's name ends in a slash and an index, and a slash in the directory name
// would be taken as a subfolder.
std::string SafeName(std::string name) {
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// The shared assets of a run and a scene with the preloader, a stand-in menu manager answering
// initManagerEvent and a stand-in game flow answering prepareSceneEvent; both write what they saw to `calls`.
class StartUp : public ::testing::Test {
  protected:
    // The process id and test name keep the stores of tests running side by side apart. Whatever
    // an earlier run left under that name is deleted, so a test starts without a profile or token
    // unless it stores one.
    StartUp()
        : dir(std::filesystem::temp_directory_path() /
              ("chompchain-preloader-" + std::to_string(::getpid()) + "-" +
               SafeName(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          gameState(foods, levels) {
        std::filesystem::remove_all(dir);
        FoodModel food;
        food.id = 1;
        foods.SetArray({food});
        EquipModel glasses;
        glasses.id = 101;
        glasses.equipType = EquipType::Eyewear;
        equips.SetArray({glasses});  // not indexed yet: the start routine does that
        // Only the links are set; the level table stays unbuilt until the start routine does it,
        // which a later test checks by its three entries.
        levels.SetLevelSOLinks({{3, std::make_shared<LevelSO>(LevelSO{"A", 3, 1})}});
    }
    // prefs goes first because it was built over the store, and the store goes before its
    // directory is deleted.
    ~StartUp() override {
        prefs.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }

    // Call it before Run, which opens the same directory. The store opened here is local, so it is
    // flushed and closed again by the time this returns. A failed ASSERT leaves this helper only,
    // and the test itself goes on.
    void StoreProfile(const UserModel& user) {
        auto opened = engine::PreferenceStore::Open(dir.string());
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        (*opened)->SetString("user", ToJson(user));
        (*opened)->Flush();
    }

    // Builds the whole start-up around the fixture's assets and lets it run. The backend's answers
    // arrive inside the request's own event, so Start and one tick carry the load as far as the
    // set answers allow.
    void Run() {
        auto opened = engine::PreferenceStore::Open(dir.string());
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        store = std::move(*opened);
        prefs = std::make_unique<PlayerPrefSO>(*store, equips);

        engine::GameObject& loading = scene.CreateObject("LoadingText");
        engine::GameObject& menuManager = scene.CreateObject("MenuManager");
        auto& init = menuManager.AddComponent<GameEventListener>(initManagerEvent);
        init.response.Bind([&] { calls.push_back("init"); });
        engine::GameObject& gameScene = scene.CreateObject("GameScene");
        auto& prepare = gameScene.AddComponent<GameEventListener>(prepareSceneEvent);
        prepare.response.Bind([&] {
            // Written at the moment of the event, so the text tells what was ready by then: stage
            // and mode, the label's visibility and whether the stored glasses were worn. Looking
            // after Run would miss the order.
            calls.push_back("prepare stage " + std::to_string(gameState.currentStage) +
                            (gameState.currentGameMode == GameMode::Normal ? " Normal" : " Extreme") +
                            (loading.activeSelf() ? " loading shown" : " loading hidden") +
                            (prefs->GetEquipAtSlot(EquipType::Eyewear) == 101 ? " glasses on" : ""));
        });

        auto& preloader = scene.CreateObject("Preloader")
                              .AddComponent<Preloader>(Preloader::Wiring{
                                  .gameStateSO = gameState,
                                  .dynamicPoolSO = pools,
                                  .messageMenuID = messageMenuID,
                                  .syncDataMenuID = syncDataMenuID,
                                  .playerPrefSO = *prefs,
                                  .foodCollection = foods,
                                  .equipCollection = equips,
                                  .levelCollection = levels,
                                  .initManagerEvent = initManagerEvent,
                                  .prepareSceneEvent = prepareSceneEvent,
                                  .networkGetVersionEvent = networkGetVersionEvent,
                                  .networkRefreshTokenEvent = networkRefreshTokenEvent,
                                  .networkGetMeEvent = networkGetMeEvent,
                                  .preloadCompleteEvent = preloadCompleteEvent,
                                  .openMenuEvent = openMenuEvent,
                                  .openMenuWithDataEvent = openMenuWithDataEvent,
                                  .networkSaveMeEvent = networkSaveMeEvent,
                                  .refreshPlayerInfoEvent = refreshPlayerInfoEvent,
                                  .loadingText = loading,
                              });
        loadingText = &loading;
        // Wired before Start, since the requests begin during start-up and a listener added later
        // would miss them.
        WireBackend(preloader);

        scene.Start();
        scene.Tick(1.0f / 60.0f);
    }

    // A stand-in backend client: records each request and, for the answers the test has set, stores the
    // result and continues the load as the real client's success channel does. Requests without an answer
    // stay outstanding.
    void WireBackend(Preloader& preloader) {
        messageMenuID.Value = "MessageMenu";
        syncDataMenuID.Value = "SyncDataMenu";
        // The parameter hides the member of the same name, hence this->. The listeners outlive
        // this call, so they go through the member.
        this->preloader = &preloader;

        engine::GameObject& backend = scene.CreateObject("Backend");
        auto flag = [](bool background) { return std::string(background ? "(background)" : "(foreground)"); };
        auto bool_listener = [&](BoolGameEvent& channel, std::function<void(bool)> response) {
            auto& l = backend.AddComponent<BoolGameEventListener>(channel);
            l.Response.Bind([response](const bool& b) { response(b); });
        };
        auto listener = [&](GameEvent& channel, std::function<void()> response) {
            auto& l = backend.AddComponent<GameEventListener>(channel);
            l.response.Bind(response);
        };
        // The version is stored before PreloadData is called, as the continued load decides on it.
        // The flag is passed on so that the load stays in the background or the foreground, as it
        // began.
        bool_listener(networkGetVersionEvent, [this, flag](bool b) {
            backendCalls.push_back("version " + flag(b));
            if (!serverVersion) return;
            gameState.serverRequiredVersion = *serverVersion;
            this->preloader->PreloadData(b);
        });
        // An expiry far in the future makes the new token valid, so the resumed load can go on to
        // the profile request.
        bool_listener(networkRefreshTokenEvent, [this, flag](bool b) {
            backendCalls.push_back("refresh " + flag(b));
            if (!answerRefresh) return;
            TokenModel token{0, "2999-01-01T00:00:00Z", "fresh"};
            prefs->SetAccessToken(&token);
            this->preloader->PreloadData(b);
        });
        bool_listener(networkGetMeEvent, [this, flag](bool b) {
            backendCalls.push_back("me " + flag(b));
            if (!serverProfile) return;
            gameState.tempServerUserModel = std::make_shared<UserModel>(*serverProfile);
            this->preloader->PreloadData(b);
        });
        // Uploads are recorded but not answered: the load is already complete when they are sent.
        bool_listener(networkSaveMeEvent,
                      [this, flag](bool b) { backendCalls.push_back("upload " + flag(b)); });
        // A label still visible at this point would add its text to the entry. Tests expect a
        // plain "complete", so the label must be hidden before the event is raised.
        listener(preloadCompleteEvent, [this] {
            backendCalls.push_back(std::string("complete") +
                                   (loadingText->activeSelf() ? " loading shown" : ""));
        });
        listener(refreshPlayerInfoEvent, [this] { backendCalls.push_back("refresh player info"); });
        auto& open = backend.AddComponent<StringGameEventListener>(openMenuEvent);
        open.Response.Bind(
            [this](const NullableString& id) { backendCalls.push_back("open " + id.ToString()); });
        // Text and closability go into the entry, so the login and outdated messages can be told
        // apart though both use MessageMenu.
        auto& message = backend.AddComponent<StringStringBoolGameEventListener>(openMenuWithDataEvent);
        message.Response.Bind(
            [this](const NullableString& id, const NullableString& text, const bool& canClose) {
                backendCalls.push_back("open " + id.ToString() + " '" + text.ToString() + "'" +
                                       (canClose ? " closable" : " not closable"));
            });
    }

    // As with StoreProfile, call it before Run. The expire text decides how the load treats the
    // token: a past date ends the load after the version, a far future one lets it go on to the
    // refresh.
    void StoreToken(const std::string& expire) {
        auto opened = engine::PreferenceStore::Open(dir.string());
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        (*opened)->SetString("token", "stored");
        (*opened)->SetString("token_expire", expire);
        (*opened)->Flush();
    }

    static UserModel Profile(std::string saveId, std::int64_t gold = 0) {
        UserModel user;
        user.id = 7;
        user.save_id = std::move(saveId);
        user.gold = gold;
        return user;
    }

    std::filesystem::path dir;
    FoodCollection foods;
    EquipCollection equips;
    LevelCollection levels;
    GameStateSO gameState;
    DynamicPoolSO pools;
    GameEvent initManagerEvent;
    GameEvent prepareSceneEvent;
    std::unique_ptr<engine::PreferenceStore> store;
    std::unique_ptr<PlayerPrefSO> prefs;
    engine::Scene scene;
    std::vector<std::string> calls;

    BoolGameEvent networkGetVersionEvent;
    BoolGameEvent networkRefreshTokenEvent;
    BoolGameEvent networkGetMeEvent;
    BoolGameEvent networkSaveMeEvent;
    GameEvent preloadCompleteEvent;
    GameEvent refreshPlayerInfoEvent;
    StringGameEvent openMenuEvent;
    StringStringBoolGameEvent openMenuWithDataEvent;
    StringVariable messageMenuID;
    StringVariable syncDataMenuID;
    Preloader* preloader = nullptr;
    engine::GameObject* loadingText = nullptr;
    // Unset means the version request gets no answer and the load stops there. serverProfile works
    // the same way for the profile request, and answerRefresh for the token.
    std::optional<std::string> serverVersion;
    bool answerRefresh = false;
    std::optional<UserModel> serverProfile;
    std::vector<std::string> backendCalls;
};

}  // namespace

TEST_F(StartUp, FirstStartOpensOnStageZeroInNormalMode) {
    // Values unlike the defaults, so the test sees that the start really sets stage 0 and Normal.
    gameState.currentGameMode = GameMode::Extreme;
    gameState.currentStage = 7;
    testsupport::LogCapture log;
    Run();
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "prepare stage 0 Normal loading hidden"}));
    // Then the background load begins, and waits for the version.
    EXPECT_EQ(backendCalls, (std::vector<std::string>{"version (background)"}));
    EXPECT_TRUE(loadingText->activeSelf());
    EXPECT_TRUE(log.Contains("Starting on stage 0 (Normal)")) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Dump();
}

TEST_F(StartUp, AStoredProfileResumesOnItsNormalStageWithItsItemsWorn) {
    UserModel user;
    // The two stages differ so that resuming on the Extreme one would show.
    user.unlocked_stage = 12;
    user.unlocked_extreme_stage = 4;
    user.user_equips = {{101, true}};
    StoreProfile(user);

    // Leftovers a start must clear.
    gameState.isPreloaded = true;
    gameState.tempServerUserModel = std::make_shared<UserModel>();
    gameState.currentGameMode = GameMode::Extreme;
    engine::GameObject& pooled = scene.CreateTemplate("Pooled", [](engine::GameObject&) {});
    // A pool left from earlier play; the ASSERT makes sure it exists, or the check that it is gone
    // would prove nothing.
    pools.GetObjectFromPool(pooled, nullptr, 1);
    ASSERT_NE(pools.FindPool(pooled), nullptr);

    Run();
    // The glasses show only if the catalogue was indexed before the profile was loaded.
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "prepare stage 12 Normal loading hidden glasses on"}));
    EXPECT_FALSE(gameState.isPreloaded);
    EXPECT_EQ(gameState.tempServerUserModel, nullptr);
    EXPECT_EQ(pools.FindPool(pooled), nullptr);
    EXPECT_TRUE(foods.isInit());
    EXPECT_EQ(levels.levelSOs.size(), 3u);
}

TEST_F(StartUp, FirstStartWithoutATokenEndsTheLoadAfterTheVersionWithoutRefreshOrProfileRequests) {
    serverVersion = CHOMPCHAIN_VERSION;  // the same version passes
    testsupport::LogCapture log;
    Run();
    EXPECT_EQ(backendCalls, (std::vector<std::string>{"version (background)", "complete"}));
    // The complete event is raised although the load failed; isPreloaded is what tells the two
    // endings apart.
    EXPECT_FALSE(gameState.isPreloaded);
    EXPECT_FALSE(loadingText->activeSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "access token invalid"), 1) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Preload Data Fail"), 1) << log.Dump();
}

TEST_F(StartUp, AnExpiredTokenEndsTheLoadLikeNoToken) {
    StoreToken("2001-01-01T00:00:00Z");
    serverVersion = "0.0.1";
    // Refresh and profile answers are ready, so it is the expired token alone that keeps the load
    // from going on; it is not refreshed.
    answerRefresh = true;
    serverProfile = Profile("server-line");
    Run();
    EXPECT_EQ(backendCalls, (std::vector<std::string>{"version (background)", "complete"}));
    EXPECT_FALSE(gameState.isPreloaded);
}

TEST_F(StartUp, AnOutdatedClientStopsAtAMessageThatCannotBeClosed) {
    StoreToken("2999-01-01T00:00:00Z");
    serverVersion = "999.0";
    testsupport::LogCapture log;
    Run();
    EXPECT_EQ(backendCalls, (std::vector<std::string>{"version (background)",
                                                      "open MessageMenu 'Not Up To Date' not closable"}));
    // The load never completes and the label stays: this build cannot go on.
    EXPECT_FALSE(gameState.isPreloaded);
    EXPECT_TRUE(loadingText->activeSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "version outdated"), 1) << log.Dump();
}

// The end of a load, for each pairing of the device's and the server's save ids, in the background (start-up
// with a stored token) and in the foreground (start-up without a token, then a login).
struct SaveIdCase {
    const char* local;
    const char* server;
    bool background;
    std::vector<std::string> end;  // after the profile request
    const char* profileSaveId;     // the device's afterwards
    std::int64_t gold;             // the device's afterwards (local 10, server 99)
};

class SaveIds : public StartUp, public ::testing::WithParamInterface<SaveIdCase> {};

TEST_P(SaveIds, TheEndOfTheLoadKeepsAdoptsOrAsks) {
    const SaveIdCase& c = GetParam();
    UserModel local;
    local.gold = 10;
    local.save_id = c.local;
    StoreProfile(local);
    // With a token the start-up load runs through in the background. Without one it stops after
    // the version, and the test plays the login by storing a token and calling PreloadData itself.
    if (c.background) StoreToken("2999-01-01T00:00:00Z");
    serverVersion = "0.0.1";
    answerRefresh = true;
    serverProfile = Profile(c.server, 99);
    Run();

    std::vector<std::string> expected = {"version (background)", "refresh (background)", "me (background)"};
    if (!c.background) {
        ASSERT_EQ(backendCalls, (std::vector<std::string>{"version (background)", "complete"}));
        // The PIN check stores a token, which also counts as refreshed, then the foreground pass runs.
        TokenModel token{0, "2999-01-01T00:00:00Z", "new"};
        prefs->SetAccessToken(&token);
        backendCalls.clear();
        preloader->PreloadData(false);
        // The version is already in gameState and the token has just been set, so neither is
        // requested again and the profile comes first.
        expected = {"me (foreground)"};
    }
    expected.insert(expected.end(), c.end.begin(), c.end.end());
    EXPECT_EQ(backendCalls, expected);
    EXPECT_TRUE(gameState.isPreloaded);
    EXPECT_FALSE(loadingText->activeSelf());
    EXPECT_EQ(prefs->userModel().save_id, c.profileSaveId);
    EXPECT_EQ(prefs->userModel().gold, c.gold);
}

// There are three endings. When ids A and B clash, the sync menu opens and nothing is uploaded, so
// the device still has its 10 gold. When the server's profile is adopted, the device ends with B
// and 99 gold, uploads, and the player info is refreshed. Otherwise the device keeps its own
// profile and uploads it. A foreground load that ends without the sync menu also shows a closable
// login message, placed last.
INSTANTIATE_TEST_SUITE_P(
    StartUp, SaveIds,
    ::testing::Values(
        SaveIdCase{"A", "B", true, {"complete", "open SyncDataMenu"}, "A", 10},
        SaveIdCase{"A", "B", false, {"complete", "open SyncDataMenu"}, "A", 10},
        SaveIdCase{"", "B", true, {"complete", "upload (background)", "refresh player info"}, "B", 99},
        SaveIdCase{"",
                   "B",
                   false,
                   {"complete", "upload (foreground)", "refresh player info",
                    "open MessageMenu 'Login successful' closable"},
                   "B",
                   99},
        SaveIdCase{"A", "A", true, {"complete", "upload (background)"}, "A", 10},
        SaveIdCase{"A", "", true, {"complete", "upload (background)"}, "A", 10},
        SaveIdCase{"A",
                   "",
                   false,
                   {"complete", "upload (foreground)", "open MessageMenu 'Login successful' closable"},
                   "A",
                   10}));

/*
 * Drives the game flow through whole rounds and checks the profile, the round's state and the
 * order in which menus are asked to open and close. The fixture adds a GameScene to the playing
 * field, gives it a profile stored on disk, and connects the field's game-over, level-complete and
 * revive channels to it. Tests either call the flow directly or let dropped foods raise those
 * channels, then compare the shared events list with the expected sequence. That list also holds
 * what the base fixture records, so tests clear it after their set-up when only the later events
 * matter.
 */
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/PreferenceStore.h"
#include "engine/SpriteRenderer.h"
#include "engine/animation/AnimationController.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/BoolGameEventListener.h"
#include "game/framework/EquipCollection.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringGameEventListener.h"
#include "game/framework/StringVariable.h"
#include "game/gameplay/GameScene.h"
#include "game/profile/PlayerEquipSlot.h"
#include "game/profile/PlayerPrefSO.h"
#include "tests/gameplay/GameplayFixture.h"

using namespace gameplaytest;
using Events = std::vector<std::string>;

namespace {

/// The field plus the game flow, a profile in a folder of its own, and the menu channels recorded as
/// "open:<id>" and "close:<id>".
class GameSceneTest : public GameplayFixture {
  protected:
    GameSceneTest() {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the fixtures within one process apart. Sharing a folder would let one test read
        // another's profile.
        static std::atomic<int> counter{0};
        dir = std::filesystem::temp_directory_path() /
              ("chompchain-gamescene-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // A process id can come round again, so a folder left by an earlier run that was cut short
        // is emptied before the store opens it.
        std::filesystem::remove_all(dir);
        auto opened = engine::PreferenceStore::Open(dir.string());
        EXPECT_TRUE(opened.ok()) << opened.error().message;
        store = std::move(*opened);
        game::EquipModel glasses;
        glasses.id = 101;
        glasses.equipType = game::EquipType::Eyewear;
        // The collection is filled and initialised before the profile is built on it.
        equips.SetArray({glasses});
        equips.Init();
        prefs = std::make_unique<game::PlayerPrefSO>(*store, equips);
        // Fixes the language, so the result does not depend on the machine the tests run on.
        prefs->systemLanguage = [] { return engine::SystemLanguage::English; };
        prefs->ResetState();

        // Ten stages of a three-food combo over all three foods.
        levels.SetLevelSOLinks({{10, std::make_shared<game::LevelSO>(game::LevelSO{"three", 3, 3})}});
        levels.Init();

        const char* names[] = {"start", "hud", "tutorial", "gameOver", "levelComplete", "levelSelect"};
        for (int i = 0; i < 6; ++i)
            ids[i].Value = names[i];

        engine::GameObject& object = scene.CreateObject("GameScene");
        // The wiring is built from the fixture's own members, so the flow, the field and the tests
        // all work on the same state and channels.
        flow = &object.AddComponent<game::GameScene>(game::GameScene::Wiring{
            .gameStateSO = gameState,
            .playerPrefSO = *prefs,
            .playerStateSO = playerState,
            .startMenuID = ids[0],
            .inGameUiID = ids[1],
            .tutorialMenuID = ids[2],
            .gameOverMenuID = ids[3],
            .levelCompleteMenuID = ids[4],
            .levelMenuID = ids[5],
            .openMenuEvent = openMenuEvent,
            .closeMenuEvent = closeMenuEvent,
            .networkSaveMeEvent = networkSaveMeEvent,
            .startCountdownEvent = startCountdownEvent,
            .playParticleEffectEvent = playParticleEffectEvent,
            .winParticleEffect = *winParticle,
            .random = &rng,
        });

        auto& open = object.AddComponent<game::StringGameEventListener>(openMenuEvent);
        open.Response.Bind(
            [this](const game::NullableString& id) { events.push_back("open:" + id.ToString()); });
        auto& close = object.AddComponent<game::StringGameEventListener>(closeMenuEvent);
        close.Response.Bind(
            [this](const game::NullableString& id) { events.push_back("close:" + id.ToString()); });
        auto& save = object.AddComponent<game::BoolGameEventListener>(networkSaveMeEvent);
        // Takes a snapshot of the store and the unsaved mark while the upload request is being
        // handled. Reading them after LevelComplete returns could not tell a save made before the
        // request from one made after it.
        save.Response.Bind([this](const bool& background) {
            events.push_back(background ? "save:background" : "save:foreground");
            storedAtUpload = store->GetString("user");
            unsavedAtUpload = prefs->HasLocalUnsavedChanges();
        });
        auto& countdown = object.AddComponent<game::GameEventListener>(startCountdownEvent);
        countdown.response.Bind([this] { events.push_back("countdown"); });
        // The base fixture already listens to this channel to record it and to stop the spawner;
        // this listener adds the flow's part. A direct call to flow->GameOver() skips the channel,
        // so no "gameOver" line is recorded then.
        auto& over = object.AddComponent<game::GameEventListener>(gameOverEvent);
        over.response.Bind([this] { flow->GameOver(); });
        auto& complete = object.AddComponent<game::GameEventListener>(levelCompleteEvent);
        complete.response.Bind([this] { flow->LevelComplete(); });
        auto& revive = object.AddComponent<game::GameEventListener>(revivePlayerEvent);
        // One raise has to revive both the round's state and the character, and the flow's handler
        // is bound ahead of the character's.
        revive.response.Bind([this] { flow->RevivePlayer(); });
        revive.response.Bind([this] { player.controller->Revive(); });
    }
    // The profile was built on the store, so it goes first, and the folder is removed only once
    // the store is closed.
    ~GameSceneTest() override {
        prefs.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }

    game::UserModel& User() { return prefs->userModel(); }
    // Gold as it stood in the store when the upload was asked for. Parsing does not throw: text
    // that is not JSON, JSON that is not an object and an object without gold all give -1, which
    // no case expects.
    std::int64_t StoredGold() const {
        const auto json = nlohmann::json::parse(storedAtUpload, nullptr, false);
        return json.is_object() ? json.value("gold", std::int64_t{-1}) : -1;
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::PreferenceStore> store;
    game::EquipCollection equips;
    std::unique_ptr<game::PlayerPrefSO> prefs;
    game::StringVariable ids[6];
    game::StringGameEvent openMenuEvent, closeMenuEvent;
    game::BoolGameEvent networkSaveMeEvent;
    game::GameEvent startCountdownEvent, revivePlayerEvent;
    game::GameScene* flow = nullptr;
    // Both are written only by the save listener, so they keep the values of the latest upload
    // request.
    std::string storedAtUpload;
    bool unsavedAtUpload = false;
};

}  // namespace

TEST_F(GameSceneTest, LevelCompletePaysUnlocksItsOwnModeSavesThenUploadsThenSwapsTheMenus) {
    struct Case {
        const char* label;
        game::GameMode mode;
        int stage;
        int unlocked;
        int unlockedExtreme;
        int score;
        int expectUnlocked;
        int expectUnlockedExtreme;
        std::int64_t gold = 100;
        // Follows from the default gold of 100, so a score of 37 gives 137. A row that sets its
        // own gold must therefore state the expected gold too.
        std::int64_t expectGold = 100 + score;
    };
    constexpr std::int64_t MAX_GOLD = game::UserModel::MAX_GOLD;
    constexpr int LAST = game::UserModel::MAX_STAGE;
    // Only a win at the mode's own frontier moves that mode on by one: stage 4 with 4 unlocked
    // gives 5, while stage 2 with 7 unlocked stays at 7. The other mode's value must not change in
    // either case.
    const Case cases[] = {
        {"normal at the frontier", game::GameMode::Normal, 4, 4, 2, 37, 5, 2},
        {"normal replay", game::GameMode::Normal, 2, 7, 2, 9, 7, 2},
        {"extreme at its frontier", game::GameMode::Extreme, 3, 12, 3, 20, 12, 4},
        {"extreme replay", game::GameMode::Extreme, 1, 12, 3, 4, 12, 3},
        {"no points", game::GameMode::Normal, 0, 0, 0, 0, 1, 0},
        // Gold saturates at its top rather than wrapping; the last stage unlocks nothing beyond itself.
        {"gold near its top", game::GameMode::Normal, 4, 4, 2, 37, 5, 2, MAX_GOLD - 10, MAX_GOLD},
        {"gold at its top", game::GameMode::Extreme, 3, 12, 3, 20, 12, 4, MAX_GOLD, MAX_GOLD},
        {"the last stage", game::GameMode::Normal, LAST, LAST, 0, 5, LAST, 0},
    };
    StartScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        events.clear();
        User().gold = c.gold;
        User().unlocked_stage = c.unlocked;
        User().unlocked_extreme_stage = c.unlockedExtreme;
        // Cleared for each case, so that a set mark at upload time can only come from this win.
        prefs->SetHasLocalUnsavedChanges(false);
        gameState.currentGameMode = c.mode;
        gameState.currentStage = c.stage;
        gameState.currentGameState = game::GameState::InGame;
        playerState.score = c.score;

        // The flow is called directly, which is why the expected events hold no "levelComplete"
        // line from the channel.
        flow->LevelComplete();
        EXPECT_EQ(gameState.currentGameState, game::GameState::LevelComplete);
        EXPECT_EQ(User().gold, c.expectGold);
        EXPECT_EQ(User().unlocked_stage, c.expectUnlocked);
        EXPECT_EQ(User().unlocked_extreme_stage, c.expectUnlockedExtreme);
        EXPECT_EQ(gameState.currentStage, c.stage) << "the level-complete menu moves on, not the flow";
        // The order is part of the check: the save request comes before the menus change, and both
        // round menus close before the next one opens.
        EXPECT_EQ(events, (Events{"particle:win", "save:background", "close:tutorial", "close:hud",
                                  "open:levelComplete"}));
        ASSERT_EQ(particlePositions.size(), 1u);
        EXPECT_EQ(particlePositions[0], (engine::Vector3{2.72f, -1.08f, 0.0f}));
        // Positions are kept apart from events, so events.clear() leaves them and the next case
        // would count two.
        particlePositions.clear();
        // Stored on the device, with the change marked, before the upload was asked for.
        EXPECT_EQ(StoredGold(), c.expectGold);
        EXPECT_TRUE(unsavedAtUpload);
    }
}

TEST_F(GameSceneTest, GameOverClosesTheRoundsMenusAtOnceAndOpensItsMenuAfterFourTenthsOfGameTime) {
    StartScene();
    flow->GameStart();
    // Drops the lines GameStart recorded, so that only those from GameOver are compared.
    events.clear();
    flow->GameOver();
    EXPECT_EQ(gameState.currentGameState, game::GameState::GameOver);
    EXPECT_EQ(events, (Events{"close:tutorial", "close:hud"}));

    // A paused game clock holds the menu back.
    scene.clock().timeScale = 0.0f;
    // A delay counted in real time would have run out during this second.
    Seconds(1.0f);
    EXPECT_EQ(Count("open:gameOver"), 0);
    scene.clock().timeScale = 1.0f;
    // 19 frames bring game time to 0.38 s, just before the 0.4 s delay ends; the two frames that
    // follow bring it to 0.42 s, just past it.
    Seconds(0.38f);
    EXPECT_EQ(Count("open:gameOver"), 0);
    Seconds(0.04f);
    EXPECT_EQ(Count("open:gameOver"), 1);
    EXPECT_TRUE(gameState.canRevive) << "the menu offers the revive";
}

TEST_F(GameSceneTest, StartingARoundResetsWhateverTheLastOneLeft) {
    StartScene();
    // Every value here differs from what a fresh round has, so a field the reset missed would
    // show.
    playerState.score = 5;
    playerState.currentSequence = 2;
    gameState.canRevive = false;
    gameState.currentGameState = game::GameState::LevelComplete;
    gameState.currentStage = 1;
    flow->GameStart();
    EXPECT_EQ(gameState.currentGameState, game::GameState::InGame);
    EXPECT_EQ(playerState.score, 0);
    EXPECT_EQ(playerState.currentSequence, 0);
    EXPECT_TRUE(gameState.canRevive);
    EXPECT_EQ(gameState.foodList(), (std::vector<std::int64_t>{11, 22, 33}));
    // The sequence is drawn at random, so only its length is fixed, by the three-food combo.
    EXPECT_EQ(gameState.foodSequence().size(), 3u);
    // The screens a round can be chosen from leave first.
    EXPECT_EQ(events, (Events{"close:start", "close:levelSelect", "open:hud", "open:tutorial"}));

    events.clear();
    // Going back to the start menu closes the level selection and the HUD, but not the tutorial.
    flow->GamePending();
    EXPECT_EQ(gameState.currentGameState, game::GameState::Pending);
    EXPECT_EQ(events, (Events{"close:levelSelect", "close:hud", "open:start"}));
}

TEST_F(GameSceneTest, ARevivedRoundGoesOnWithTheSameSequenceAndScoreAndOffersNoSecondRevive) {
    StartScene();
    Frames(1);
    flow->GameStart();
    player.controller->GameStart();
    // Replaces the random sequence GameStart drew, so it is known which food is right and which is
    // wrong at each step.
    gameState.SetFoodSequence({11, 22, 33});
    spawner->StartSpawn();
    spawner->StopSpawn();  // the pools exist, nothing falls
    // At speed 5 the food covers 3 units in 0.6 s, enough to reach the mouth. 11 is the first food
    // wanted, so the sequence moves to index 1.
    Drop(11, {1.0f, -2.5f});
    Seconds(0.6f);
    ASSERT_EQ(playerState.currentSequence, 1);
    // Index 1 wants 22, so eating 33 ends the round. The listeners raise no more foods after this,
    // and the flow starts its delay towards the menu.
    Drop(33, {1.0f, -2.5f});
    Seconds(0.6f);
    ASSERT_EQ(gameState.currentGameState, game::GameState::GameOver);
    Seconds(0.4f);
    ASSERT_EQ(Count("open:gameOver"), 1);

    events.clear();
    revivePlayerEvent.Raise();
    EXPECT_EQ(gameState.currentGameState, game::GameState::InGame);
    EXPECT_FALSE(gameState.canRevive);
    // Unlike a new round, a revived one does not show the tutorial again; it asks for a countdown
    // instead.
    EXPECT_EQ(events, (Events{"open:hud", "countdown"}));
    EXPECT_EQ(gameState.foodSequence(), (std::vector<std::int64_t>{11, 22, 33}));
    EXPECT_EQ(playerState.currentSequence, 1);
    EXPECT_EQ(playerState.score, 1);
    EXPECT_TRUE(player.animator->GetBool("IsAlive"));

    // The round goes on from the second food.
    Frames(3);
    Drop(22, {1.0f, -2.5f});
    Seconds(0.6f);
    EXPECT_EQ(playerState.currentSequence, 2);
    EXPECT_EQ(playerState.score, 2);

    // Index 2 wants 33, so 11 is wrong again. The 1.2 s also cover the 0.4 s menu delay, so an
    // offer renewed when the menu opens would be caught.
    Drop(11, {1.0f, -2.5f});
    Seconds(1.2f);
    EXPECT_EQ(gameState.currentGameState, game::GameState::GameOver);
    EXPECT_FALSE(gameState.canRevive) << "one revive per round";
}

TEST_F(GameSceneTest, TheCharacterWearsWhatTheProfileWearsOnceItsInfoIsUpdated) {
    // The base fixture builds the character without a profile, so the slots get theirs here,
    // before the scene starts.
    for (game::PlayerEquipSlot* slot : {player.eyewearSlot, player.headwearSlot, player.neckwearSlot}) {
        slot->playerPrefSO = prefs.get();
        slot->equipCollection = &equips;
    }
    StartScene();
    Frames(1);
    EXPECT_FALSE(player.eyewearSlot->spriteRenderer.enabled());
    // The item is added to the profile first and put on second. The slot shows it after
    // UpdatePlayerInfo, and since item 101 is eyewear the other two slots must stay empty.
    prefs->AddEquip(101);
    prefs->Equip(101, true);
    player.controller->UpdatePlayerInfo();
    EXPECT_TRUE(player.eyewearSlot->spriteRenderer.enabled());
    EXPECT_FALSE(player.headwearSlot->spriteRenderer.enabled());
    EXPECT_FALSE(player.neckwearSlot->spriteRenderer.enabled());
    // Taking the item off keeps it in the profile's hands but must hide the slot's sprite at the
    // next update.
    prefs->Equip(101, false);
    player.controller->UpdatePlayerInfo();
    EXPECT_FALSE(player.eyewearSlot->spriteRenderer.enabled());
}

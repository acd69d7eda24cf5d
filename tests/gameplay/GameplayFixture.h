/*
 * Assembles a playable field in memory and offers the helpers the gameplay tests drive it with.
 * The constructor builds the food templates, spawner, ground, character, input and effects around
 * shared state objects, and Wire attaches listeners that write down each raised channel. A test
 * calls StartScene, puts foods into play through the spawner or Drop, advances time with Frames or
 * Seconds, and then reads the state, the events list or the recorded positions. Time moves only
 * through those ticks and the random generator has a fixed seed, so a test plays out the same way
 * each time.
 */
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/input/Input.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/AudioSO.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/framework/AudioSOGameEventListener.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/DynamicPoolType.h"
#include "game/framework/FoodCollection.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameEventListener.h"
#include "game/framework/ParticleSystemVector3GameEvent.h"
#include "game/framework/ParticleSystemVector3GameEventListener.h"
#include "game/framework/Vector2BoolIntGameEvent.h"
#include "game/framework/Vector2BoolIntGameEventListener.h"
#include "game/framework/Vector2IntGameEvent.h"
#include "game/framework/Vector2IntGameEventListener.h"
#include "game/gameplay/Food.h"
#include "game/gameplay/FoodSpawner.h"
#include "game/gameplay/FoodTemplate.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/Ground.h"
#include "game/gameplay/InputManager.h"
#include "game/gameplay/LevelCollection.h"
#include "game/gameplay/ParticlesEffectsManager.h"
#include "game/gameplay/PlayerCharacter.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/PlayerStateSO.h"

namespace gameplaytest {

// Every body is 1 unit across, so tests can work with a half width of 0.5. The templates are not
// built yet; the fixture's constructor does that.
inline std::vector<game::FoodModel> ThreeFoods() {
    std::vector<game::FoodModel> foods;
    for (std::int64_t id : {11, 22, 33}) {
        game::FoodModel m;
        m.id = id;
        m.bodySize = 1.0f;
        foods.push_back(m);
    }
    return foods;
}

/// The playing field as the game assembles it, without menus: camera (half-height 5 on 1080 × 1920, so the
/// view is 5.625 × 10), physics, input, three disc foods (ids 11, 22, 33), the spawner, the ground and the
/// character, every channel of the field recorded in `events` in the order raised.
class GameplayFixture : public testing::Test {
  protected:
    static constexpr float FRAME = 0.02f;  // one physics step per frame

    // The state is built on foods and levels, so both are declared ahead of it: members are
    // constructed in the order of declaration, whatever the order written here.
    GameplayFixture() : foods(ThreeFoods()), gameState(foods, levels) {
        foods.Init();
        rng.Seed(1234);
        // The loop takes references because building a template stores it in the model's food
        // pointer. With copies that pointer would be lost, and Template() would have nothing to
        // return.
        for (game::FoodModel& model : foods.Array())
            game::BuildFoodTemplate(scene, game::FoodLook{}, model,
                                    {.dynamicPoolSO = pool, .gameStateSO = gameState, .random = &rng});

        engine::GameObject& spawnerObject = scene.CreateObject("Spawner");
        spawner = &spawnerObject.AddComponent<game::FoodSpawner>(game::FoodSpawner::Wiring{
            .dynamicPoolSO = pool,
            .gameStateSO = gameState,
            .playerStateSO = playerState,
            .foodCollection = foods,
            .levelCollection = levels,
            .mainCamera = camera,
            .random = &rng,
        });

        engine::GameObject& groundObject = scene.CreateObject("Ground");
        // Added without a size. Once the scene runs, the tests expect it to be 5.625 × 1 at y -7,
        // so its top at -6.5 lies below the view's bottom edge at -5 and foods leave sight before
        // they touch it.
        groundObject.AddComponent<engine::BoxCollider2D>();
        groundObject.AddComponent<game::Ground>(game::Ground::Wiring{.mainCamera = camera});

        // These come before the controller's wiring, which dereferences the pointers as it is
        // filled in.
        eatFoodParticle = &EffectTemplate("EatFood");
        eatWrongFoodParticle = &EffectTemplate("EatWrongFood");
        winParticle = &EffectTemplate("Win");
        // Only references and pointers to the fixture's members go in, so a test that changes the
        // state or listens to a channel shares it with the character.
        const game::PlayerControllerWiring controls{
            .gameStateSO = gameState,
            .playerStateSO = playerState,
            .eatAudioSO = *Sound(0),
            .gainPointAudioSO = *Sound(1),
            .winAudioSO = *Sound(2),
            .happyAudioSO = *Sound(3),
            .loseAudioSO = *Sound(4),
            .nearMissAudioSO = *Sound(5),
            .updateSequenceEvent = updateSequenceEvent,
            .gameOverEvent = gameOverEvent,
            .levelCompleteEvent = levelCompleteEvent,
            .playParticleEffectEvent = playParticleEffectEvent,
            .audioPlaySfxEvent = audioPlaySfxEvent,
            .nearMissEvent = nearMissEvent,
            .eatScoreEvent = eatScoreEvent,
            .eatFoodParticle = *eatFoodParticle,
            .eatWrongFoodParticle = *eatWrongFoodParticle,
            .mainCamera = camera,
            .random = &rng,
        };
        player = game::BuildPlayerCharacter(scene, {.controller = controls});

        engine::GameObject& inputObject = scene.CreateObject("Input");
        inputManager = &inputObject.AddComponent<game::InputManager>(
            game::InputManager::Wiring{.mouseDownEvent = mouseDownEvent, .mouseUpEvent = mouseUpEvent});

        engine::GameObject& effectsObject = scene.CreateObject("Effects");
        effects = &effectsObject.AddComponent<game::ParticlesEffectsManager>(
            game::ParticlesEffectsManager::Wiring{.dynamicPoolSO = pool, .poolHolder = effectsObject});

        Wire();
        // The default round, already in play: the three foods may fall and the sequence wants 11,
        // then 22, then 11. Tests that need another sequence or mode set it themselves.
        gameState.SetFoodList({11, 22, 33});
        gameState.SetFoodSequence({11, 22, 11});
        gameState.currentGameState = game::GameState::InGame;
    }

    // Objects, listeners and slots that should take part from the start are added before this
    // call. The spawner's Init follows the scene's start.
    void StartScene() {
        scene.Start();
        spawner->Init();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.Tick(FRAME);
    }
    // Adding 0.5 rounds to the nearest frame. 1.3 s is 65 frames, but the float division may land
    // just under 65 and plain truncation would then lose one. These are seconds of ticks; with a
    // time scale of 0 game time stands still while they pass.
    void Seconds(float s) { Frames(static_cast<int>(s / FRAME + 0.5f)); }

    // Valid for 0 to 5, in the order the controller's wiring uses. The pointer leads into the
    // fixture's own array, and the name set here is what the "sfx:" lines show.
    game::AudioSO* Sound(int i) {
        static const char* names[] = {"eat", "gainPoint", "win", "happy", "lose", "nearMiss"};
        sounds[i].name = names[i];
        return &sounds[i];
    }

    // The particle system sits on the template's root, and its address is what the listener later
    // compares to tell the effects apart.
    engine::ParticleSystem& EffectTemplate(const std::string& name) {
        engine::GameObject& t = scene.CreateTemplate(
            name, [](engine::GameObject& root) { root.AddComponent<engine::ParticleSystem>(); });
        return *t.GetComponent<engine::ParticleSystem>();
    }

    // The id has to be one of the collection's foods with its template built, since neither
    // pointer is checked.
    engine::GameObject& Template(std::int64_t id) { return *foods.Get(id)->food; }
    int InPlay(std::int64_t id) {
        // A template without a pool yet has no copies in play, so it counts as zero instead of
        // being an error.
        const game::DynamicPoolType* p = pool.FindPool(Template(id));
        return p ? static_cast<int>(p->InUseCount()) : 0;
    }
    // Covers the three standard foods only; a food from a template a test builds itself is not
    // counted.
    int InPlay() { return InPlay(11) + InPlay(22) + InPlay(33); }

    /// Every food in play, in no particular order.
    std::vector<game::Food*> FoodsInPlay() {
        // Spawned and hand-dropped copies both hang under the spawner's object. Copies handed back
        // to the pool can still be found there, so the inactive ones are filtered out.
        std::vector<game::Food*> out;
        spawner->gameObject().GetComponentsInChildren(out);
        std::erase_if(out, [](game::Food* f) { return !f->gameObject().activeInHierarchy(); });
        return out;
    }

    /// A food of `id` put into play by hand at `at`, falling at `dropRate`.
    game::Food& Drop(std::int64_t id, engine::Vector2 at, float dropRate = 5.0f, float visibleFor = 0.6f) {
        // Parented to the spawner so that FoodsInPlay finds it and StopSpawn can take it back like
        // a spawned one. The visible time matters in Extreme mode only, as foods do not fade in
        // Normal mode.
        game::Food& food = pool.GetObjectFromPool(*Template(id).GetComponent<game::Food>(),
                                                  &spawner->gameObject().transform(), 100);
        food.Init(id, at, dropRate, visibleFor);
        return food;
    }

    engine::Vector2 PlayerPosition() const { return player.root->transform().Position().XY(); }

    /// A finger event at canvas pixels.
    void Finger(Uint32 type, SDL_FingerID id, float px, float py) {
        // SDL gives finger positions as fractions of the surface, so pixels are divided by the
        // canvas size: half the canvas width becomes 0.5. The touch device is the same for each
        // event, which leaves the finger id to tell fingers apart.
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 3;
        e.tfinger.fingerId = id;
        e.tfinger.x = px / engine::Input::CANVAS_WIDTH;
        e.tfinger.y = py / engine::Input::CANVAS_HEIGHT;
        input.HandleEvent(e);
    }

    // Compares whole lines, so "particle:eat" does not count "particle:eat:parent".
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(events.begin(), events.end(), line));
    }

    // Declared first because the physics world and the input are built on it, and so destroyed
    // after them.
    engine::Scene scene;
    engine::PhysicsWorld world{scene};
    engine::Input input{scene};
    engine::Camera camera;
    engine::Random rng;
    game::FoodCollection foods;
    game::LevelCollection levels;
    game::GameStateSO gameState;
    game::PlayerStateSO playerState;
    game::DynamicPoolSO pool;

    game::GameEvent updateSequenceEvent, gameOverEvent, levelCompleteEvent;
    game::ParticleSystemVector3GameEvent playParticleEffectEvent;
    game::AudioSOGameEvent audioPlaySfxEvent;
    game::Vector2IntGameEvent nearMissEvent;
    game::Vector2IntGameEvent eatScoreEvent;
    std::vector<engine::Vector2> eatScorePositions;
    game::Vector2BoolIntGameEvent mouseDownEvent, mouseUpEvent;

    // These point at components owned by the scene's objects; the fixture must not delete them.
    game::FoodSpawner* spawner = nullptr;
    game::PlayerCharacter player;
    game::InputManager* inputManager = nullptr;
    game::ParticlesEffectsManager* effects = nullptr;
    engine::ParticleSystem* eatFoodParticle = nullptr;
    engine::ParticleSystem* eatWrongFoodParticle = nullptr;
    engine::ParticleSystem* winParticle = nullptr;

    // One line per raise, across all channels, so that tests can compare the order between them.
    std::vector<std::string> events;
    // The n-th entry belongs to the n-th "particle:" line. The position lists are not emptied by
    // clearing events, so a test that clears one has to clear the other to keep them in step.
    std::vector<engine::Vector3> particlePositions;
    std::vector<engine::Vector2> nearMissPositions;
    std::vector<engine::Vector2> pointerDowns;
    // Set to false by a test that wants the foods to stay in play after the end. It is read at
    // each raise, so it can change at any time.
    bool stopSpawnOnEnd = true;

  private:
    void Wire() {
        engine::GameObject& w = scene.CreateObject("Wiring");
        // The name is captured by value because the handler outlives this call. It is recorded by
        // the first handler, and the spawner is stopped by a second one bound after it.
        auto listen = [&](game::GameEvent& channel, std::string name, bool stopSpawn) {
            auto& l = w.AddComponent<game::GameEventListener>(channel);
            l.response.Bind([this, name] { events.push_back(name); });
            // As the game binds it: the end of play stops the spawner and clears the field.
            if (stopSpawn)
                l.response.Bind([this] {
                    if (stopSpawnOnEnd) spawner->StopSpawn();
                });
        };
        listen(updateSequenceEvent, "updateSequence", false);
        listen(gameOverEvent, "gameOver", true);
        listen(levelCompleteEvent, "levelComplete", true);

        auto& sfx = w.AddComponent<game::AudioSOGameEventListener>(audioPlaySfxEvent);
        // A raise without a sound is recorded as "sfx:null" instead of being dereferenced.
        sfx.Response.Bind(
            [this](game::AudioSO* const& a) { events.push_back("sfx:" + (a ? a->name : "null")); });

        auto& particles =
            w.AddComponent<game::ParticleSystemVector3GameEventListener>(playParticleEffectEvent);
        particles.Response.Bind([this](engine::ParticleSystem* const& p, const engine::Vector3& at,
                                       engine::Transform* const& parent) {
            // Effects are told apart by the template's address, so the channel has to carry the
            // template itself; any other system shows as "?". An effect raised with a parent
            // transform gets a suffix, as in "particle:eat:parent".
            const char* name = p == eatFoodParticle        ? "eat"
                               : p == eatWrongFoodParticle ? "wrong"
                               : p == winParticle          ? "win"
                                                           : "?";
            events.push_back(std::string("particle:") + name + (parent ? ":parent" : ""));
            particlePositions.push_back(at);
        });

        auto& nearMiss = w.AddComponent<game::Vector2IntGameEventListener>(nearMissEvent);
        nearMiss.Response.Bind([this](const engine::Vector2& at, const std::int32_t& points) {
            // The points go into the line and the position into its own list, so expected events
            // can be written as plain text without coordinates.
            events.push_back("nearMiss:" + std::to_string(points));
            nearMissPositions.push_back(at);
        });

        auto& eatScore = w.AddComponent<game::Vector2IntGameEventListener>(eatScoreEvent);
        eatScore.Response.Bind([this](const engine::Vector2& at, const std::int32_t& points) {
            events.push_back("eatScore:" + std::to_string(points));
            eatScorePositions.push_back(at);
        });

        auto& down = w.AddComponent<game::Vector2BoolIntGameEventListener>(mouseDownEvent);
        // Besides recording, this passes the pointer on to the character, so a Finger event can
        // move it as in play. A first touch is recorded as "down:new" and a later position as
        // "down:move".
        down.Response.Bind([this](const engine::Vector2& p, const bool& isNew, const std::int32_t& id) {
            events.push_back(std::string("down:") + (isNew ? "new" : "move"));
            pointerDowns.push_back(p);
            player.controller->OnMouseDownEvent(p, isNew, id);
        });
        auto& up = w.AddComponent<game::Vector2BoolIntGameEventListener>(mouseUpEvent);
        // Only recorded; the character is not told that the finger was lifted.
        up.Response.Bind(
            [this](const engine::Vector2&, const bool&, const std::int32_t&) { events.push_back("up"); });
    }

    // One entry for each name in Sound(), so the two have to grow together.
    game::AudioSO sounds[6];
};

}  // namespace gameplaytest

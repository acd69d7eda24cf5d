/*
 * Fills the scene with the play field and joins its parts through the events of SharedAssets. The
 * effect templates come first, because the character and the round flow are wired with references
 * to them. Each component then gets its states, sounds and events in a Wiring struct, and the
 * Listen calls turn an event into a method call on it. One event can therefore drive several
 * objects: a game over stops the spawner, vibrates the phone and moves the round flow on. The
 * components do not call each other here, so a new reaction to an event needs only another Listen
 * call.
 */
#include "app/GameplayAssembly.h"

#include "app/EditTimeData.h"
#include "app/SceneAssembly.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/Camera.h"
#include "engine/RenderSystem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Window.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/gameplay/FoodSpawner.h"
#include "game/gameplay/FoodTemplate.h"
#include "game/gameplay/GameScene.h"
#include "game/gameplay/Ground.h"
#include "game/gameplay/InputManager.h"
#include "game/gameplay/ParticlesEffectsManager.h"
#include "game/gameplay/PlayerCharacter.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/VibrationFeedback.h"
#include "game/profile/PlayerEquipSlot.h"

namespace app {
namespace {

using engine::Color;

// A burst effect as a hidden template; the pool plays a copy wherever it is asked for.
engine::ParticleSystem& EffectTemplate(engine::Scene& scene, engine::GameObject& holder, const char* name,
                                       engine::ParticleSystem::Settings settings) {
    // The settings arrive by value, so this changes only the template's copy. With it set, a
    // pooled copy bursts as soon as it is enabled, and nobody has to start it.
    settings.playOnEnable = true;
    engine::GameObject& t = scene.CreateTemplate(
        name, [settings](engine::GameObject& root) { root.AddComponent<engine::ParticleSystem>(settings); },
        &holder);
    // The builder above has just added this component, so the lookup finds it. Callers keep the
    // reference as the effect's identity: it is what they pass in playParticleEffectEvent.
    return *t.GetComponent<engine::ParticleSystem>();
}

engine::ParticleSystem::Settings Burst(int count, Color from, Color to, float speed, float size, float life) {
    engine::ParticleSystem::Settings s;
    // The cap equals the burst, so there is room for every particle of it at once.
    s.maxParticles = count;
    s.burstCount = count;
    s.lifetimeMin = life * 0.6f;
    s.lifetimeMax = life;
    s.speedMin = speed * 0.4f;
    s.speedMax = speed;
    s.gravity = {0.0f, -6.0f};
    s.startSize = size;
    s.endSize = size * 0.2f;
    s.startColor = {from.r, from.g, from.b, from.a};
    // The alpha of `to` is ignored: particles always fade to fully transparent, so they do not pop
    // out of view when their life ends.
    s.endColor = {to.r, to.g, to.b, 0.0f};
    return s;
}

// Soft stripes and hills behind the play field; drawn below everything. The sky is the colour every frame
// is cleared to: a full-screen shape blended over it each frame would cost more than the rest of the frame.
void BuildBackground(engine::Scene& scene, engine::Renderer& renderer) {
    renderer.clearColor = Color::FromBytes(255, 244, 226);
    engine::GameObject& background = scene.CreateObject("Background");
    auto add = [&](const char* name, engine::Shape shape, Color color, engine::Vector2 position, int order) {
        // Every piece is a child of the background object, because SetBackdrop below is given only
        // that root. A piece created elsewhere would not belong to the picture.
        engine::GameObject& o = scene.CreateObject(name, &background);
        o.transform().localPosition = position;
        o.AddComponent<engine::SpriteRenderer>(std::move(shape), color).sortingOrder = order;
    };
    for (int i = 0; i < 6; ++i) {
        // The stripe centres step down by 1.7, from 4.6 for the first to -3.9 for the sixth.
        const float y = 4.6f - static_cast<float>(i) * 1.7f;
        add("Stripe", engine::Shape::Rectangle({12.0f, 0.55f}), Color::FromBytes(255, 236, 210), {0.0f, y},
            -19);
    }
    // The sorting orders stack the pieces from back to front: stripes at -19, hills at -18, soil
    // at -17. They are negative to leave zero and above to the play field.
    add("Hill", engine::Shape::Ellipse({9.0f, 3.2f}), Color::FromBytes(196, 230, 170), {-2.6f, -4.6f}, -18);
    add("Hill", engine::Shape::Ellipse({9.0f, 3.0f}), Color::FromBytes(176, 220, 150), {3.0f, -4.8f}, -18);
    add("Soil", engine::Shape::Rectangle({12.0f, 1.4f}), Color::FromBytes(150, 196, 120), {0.0f, -5.3f}, -17);
    // None of it ever moves: it is drawn once into a picture that each frame copies.
    if (auto* renderSystem = scene.GetSystem<engine::RenderSystem>()) renderSystem->SetBackdrop(&background);
}

}  // namespace

// Needs the render system to be in the scene already, otherwise the background gets no backdrop
// picture. The effect templates must be built before the character and the round flow, which hold
// references to them.
void BuildGameplay(engine::Scene& scene, SharedAssets& a, const Platform& platform) {
    BuildBackground(scene, platform.window.renderer());

    // Food templates, one per catalogue entry, fitted to their emoji outline.
    engine::GameObject& foods = scene.CreateObject("Foods");
    // Iterates by reference, so each template is built for the catalogue's own entry and not for a
    // loop copy.
    for (game::FoodModel& food : a.data.foodCollection.Array())
        game::BuildFoodTemplate(scene, platform.sprites, food,
                                {.dynamicPoolSO = a.dynamicPoolSO, .gameStateSO = a.gameStateSO}, &foods);

    // Serves twice: as parent of the hidden effect templates and, further down, as the holder the
    // particle manager gets for its pool.
    engine::GameObject& effects = scene.CreateObject("Effects");
    engine::ParticleSystem& eatEffect = EffectTemplate(
        scene, effects, "EatEffect",
        Burst(18, Color::FromBytes(255, 214, 90), Color::FromBytes(255, 140, 60), 4.0f, 0.22f, 0.6f));
    engine::ParticleSystem& wrongEffect = EffectTemplate(
        scene, effects, "SickEffect",
        Burst(24, Color::FromBytes(130, 200, 90), Color::FromBytes(80, 140, 60), 3.0f, 0.28f, 0.8f));
    // The longest and fastest of the three bursts: 60 particles that live 0.84 to 1.4 at speeds
    // from 2.8 to 7.
    engine::ParticleSystem::Settings confetti =
        Burst(60, Color::FromBytes(255, 120, 90), Color::FromBytes(120, 170, 250), 7.0f, 0.2f, 1.4f);
    // Burst leaves direction and spread at their defaults; only the confetti sets its own.
    confetti.direction = 100.0f;
    confetti.spread = 120.0f;
    engine::ParticleSystem& winEffect = EffectTemplate(scene, effects, "WinEffect", confetti);

    engine::GameObject& particlesObject = scene.CreateObject("ParticlesEffectsManager");
    auto& particles = particlesObject.AddComponent<game::ParticlesEffectsManager>(
        game::ParticlesEffectsManager::Wiring{.dynamicPoolSO = a.dynamicPoolSO, .poolHolder = effects});
    // The event carries the template to play, the position and the parent. The character and the
    // round flow are both wired with this event, so neither needs to know the manager.
    Listen(particlesObject, a.playParticleEffectEvent,
           [&particles](engine::ParticleSystem* const& effect, const engine::Vector3& position,
                        engine::Transform* const& parent) {
               particles.SpawnParticles(effect, position, parent);
           });

    engine::GameObject& spawnerObject = scene.CreateObject("FoodSpawner");
    auto& spawner = spawnerObject.AddComponent<game::FoodSpawner>(game::FoodSpawner::Wiring{
        .dynamicPoolSO = a.dynamicPoolSO,
        .gameStateSO = a.gameStateSO,
        .playerStateSO = a.playerStateSO,
        .foodCollection = a.data.foodCollection,
        .levelCollection = a.data.levelCollection,
        .mainCamera = platform.camera,
    });
    // Init waits for the event because the preloader, which is wired with it, is built only after
    // this function returns.
    Listen(spawnerObject, a.initManagerEvent, [&spawner] { spawner.Init(); });
    // Spawning starts through this event alone, while a game over, a pause and a completed level
    // each stop it.
    Listen(spawnerObject, a.startSpawnFoodEvent, [&spawner] { spawner.StartSpawn(); });
    Listen(spawnerObject, a.gameOverEvent, [&spawner] { spawner.StopSpawn(); });
    // A pause clears the field; the countdown of the resume starts the spawning again.
    Listen(spawnerObject, a.pauseGameEvent, [&spawner] { spawner.StopSpawn(); });
    Listen(spawnerObject, a.levelCompleteEvent, [&spawner] { spawner.StopSpawn(); });

    engine::GameObject& groundObject = scene.CreateObject("Ground");
    groundObject.AddComponent<engine::BoxCollider2D>();
    groundObject.AddComponent<game::Ground>(game::Ground::Wiring{.mainCamera = platform.camera});

    // The character gets the same event objects that the spawner, the vibration feedback and the
    // round flow listen to. A game over or level completion raised through them reaches all three.
    const game::PlayerControllerWiring controls{
        .gameStateSO = a.gameStateSO,
        .playerStateSO = a.playerStateSO,
        .eatAudioSO = a.sounds.eat,
        .gainPointAudioSO = a.sounds.gainPoint,
        .winAudioSO = a.sounds.win,
        .happyAudioSO = a.sounds.happy,
        .loseAudioSO = a.sounds.lose,
        .nearMissAudioSO = a.sounds.nearMiss,
        .updateSequenceEvent = a.updateSequenceEvent,
        .gameOverEvent = a.gameOverEvent,
        .levelCompleteEvent = a.levelCompleteEvent,
        .playParticleEffectEvent = a.playParticleEffectEvent,
        .audioPlaySfxEvent = a.playSfxEvent,
        .nearMissEvent = a.nearMissEvent,
        .eatScoreEvent = a.eatScoreEvent,
        .eatFoodParticle = eatEffect,
        .eatWrongFoodParticle = wrongEffect,
        .mainCamera = platform.camera,
        .eatChainAudioSOs = a.sounds.eatChain,
    };
    game::PlayerCharacter character =
        game::BuildPlayerCharacter(scene, {.controller = controls,
                                           .playerPrefSO = &a.playerPrefSO,
                                           .equipCollection = &a.data.equipCollection});
    // Both pointers are dereferenced at once, so BuildPlayerCharacter has to return a controller
    // and a root object.
    game::PlayerController& player = *character.controller;
    engine::GameObject& playerObject = *character.root;
    // The input manager below is wired with the same event, which is how a press gets to the
    // character with its position, whether it is new, and its id.
    Listen(playerObject, a.mouseDownEvent,
           [&player](const engine::Vector2& position, const bool& isNew, const std::int32_t& id) {
               player.OnMouseDownEvent(position, isNew, id);
           });
    // The round flow listens to the same event with RevivePlayer, so a revive changes the
    // character and the round together.
    Listen(playerObject, a.revivePlayerEvent, [&player] { player.Revive(); });
    Listen(playerObject, a.refreshPlayerInfoEvent, [&player] { player.UpdatePlayerInfo(); });
    // The character's own Start runs before the start routine has loaded the profile; it dresses again once
    // the profile is there.
    Listen(playerObject, a.prepareSceneEvent, [&player] { player.UpdatePlayerInfo(); });
    // A first start and a restart take the same path, here and in the round flow. Anything a new
    // round must reset therefore belongs in GameStart.
    Listen(playerObject, a.startGameEvent, [&player] { player.GameStart(); });
    Listen(playerObject, a.gameRestartEvent, [&player] { player.GameStart(); });
    // Back to the start menu after a game over: the character gets up before the next round.
    Listen(playerObject, a.gamePendingEvent, [&player] { player.Init(); });

    engine::GameObject& feedbackObject = scene.CreateObject("VibrationFeedback");
    auto& feedback = feedbackObject.AddComponent<game::VibrationFeedback>(a.playerPrefSO, platform.haptics);
    // These three events are also in the character's wiring, so vibration follows the play without
    // the controller knowing about it.
    Listen(feedbackObject, a.updateSequenceEvent, [&feedback] { feedback.OnEat(); });
    Listen(feedbackObject, a.gameOverEvent, [&feedback] { feedback.OnSick(); });
    Listen(feedbackObject, a.levelCompleteEvent, [&feedback] { feedback.OnLevelComplete(); });

    engine::GameObject& inputObject = scene.CreateObject("InputManager");
    inputObject.AddComponent<game::InputManager>(
        game::InputManager::Wiring{.mouseDownEvent = a.mouseDownEvent, .mouseUpEvent = a.mouseUpEvent});

    engine::GameObject& flowObject = scene.CreateObject("GameScene");
    // The flow has no reference to the menu manager. It gets menu ids and the open and close
    // events, which the menu manager listens to.
    auto& flow = flowObject.AddComponent<game::GameScene>(game::GameScene::Wiring{
        .gameStateSO = a.gameStateSO,
        .playerPrefSO = a.playerPrefSO,
        .playerStateSO = a.playerStateSO,
        .startMenuID = a.startMenuID,
        .inGameUiID = a.inGameUiID,
        .tutorialMenuID = a.tutorialMenuID,
        .gameOverMenuID = a.gameOverMenuID,
        .levelCompleteMenuID = a.levelCompleteMenuID,
        .levelMenuID = a.levelMenuID,
        .openMenuEvent = a.openMenuEvent,
        .closeMenuEvent = a.closeMenuEvent,
        .networkSaveMeEvent = a.networkSaveMeEvent,
        .startCountdownEvent = a.startCountdownEvent,
        .playParticleEffectEvent = a.playParticleEffectEvent,
        .winParticleEffect = winEffect,
    });
    // Start-up and a return to the start menu both lead to GamePending. The character tells them
    // apart: it only refreshes its looks on the first and runs Init on the second.
    Listen(flowObject, a.prepareSceneEvent, [&flow] { flow.GamePending(); });
    Listen(flowObject, a.gamePendingEvent, [&flow] { flow.GamePending(); });
    Listen(flowObject, a.startGameEvent, [&flow] { flow.GameStart(); });
    Listen(flowObject, a.gameRestartEvent, [&flow] { flow.GameStart(); });
    Listen(flowObject, a.revivePlayerEvent, [&flow] { flow.RevivePlayer(); });
    Listen(flowObject, a.levelCompleteEvent, [&flow] { flow.LevelComplete(); });
    Listen(flowObject, a.gameOverEvent, [&flow] { flow.GameOver(); });
}

}  // namespace app

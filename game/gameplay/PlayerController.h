#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class AnimationController;
class Camera;
class ParticleSystem;
class Random;
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace game {

class AudioSO;
class AudioSOGameEvent;
class Food;
class GameEvent;
class GameStateSO;
class PlayerEquipSlot;
class ParticleSystemVector3GameEvent;
class Vector2IntGameEvent;
struct PlayerStateSO;

/// What the character's controller works with from outside the character, given when it is built.
struct PlayerControllerWiring {
    GameStateSO& gameStateSO;
    PlayerStateSO& playerStateSO;
    AudioSO& eatAudioSO;
    AudioSO& gainPointAudioSO;
    AudioSO& winAudioSO;
    AudioSO& happyAudioSO;
    AudioSO& loseAudioSO;
    AudioSO& nearMissAudioSO;
    GameEvent& updateSequenceEvent;
    GameEvent& gameOverEvent;
    GameEvent& levelCompleteEvent;
    ParticleSystemVector3GameEvent& playParticleEffectEvent;
    AudioSOGameEvent& audioPlaySfxEvent;
    Vector2IntGameEvent& nearMissEvent;
    /// A right food eaten: the mouth's world position and the points.
    Vector2IntGameEvent& eatScoreEvent;
    engine::ParticleSystem& eatFoodParticle;
    engine::ParticleSystem& eatWrongFoodParticle;
    /// The main camera: pointer conversion, the view's size, and the shake when the character falls sick.
    engine::Camera& mainCamera;
    /// The shake's jitter; the shared generator unless set.
    engine::Random* random = nullptr;
    /// The eat sound for each right food of a chain in turn, rising; the last one holds for a longer chain.
    /// Empty: eatAudioSO for every food.
    std::span<AudioSO> eatChainAudioSOs = {};
};

/// The character's own parts its controller moves, made with it by the character's builder.
struct PlayerControllerParts {
    engine::AnimationController& animator;
    /// The character's body; its width keeps the character inside the view.
    engine::SpriteRenderer& bodySpriteRenderer;
    /// What pops when a food is eaten, a little more for each food of the combo; optional.
    engine::GameObject* body = nullptr;
    /// The pictures of the worn items, refreshed in this order.
    std::vector<PlayerEquipSlot*> playerEquipSlots;
    /// Where an eaten food is pulled into; without it an eaten food leaves at once.
    const engine::Transform* mouth = nullptr;
};

/// The character at the bottom of the view: follows the finger horizontally, decides what a food at its
/// mouth means (right food, wrong food, near miss) and reports it on its channels.
class PlayerController : public engine::Component,
                         public PlayerControllerWiring,
                         public PlayerControllerParts {
  public:
    using Wiring = PlayerControllerWiring;
    using Parts = PlayerControllerParts;
    PlayerController(const Wiring& wiring, Parts parts) : Wiring(wiring), Parts(std::move(parts)) {}

    /// Seconds of one pop.
    static constexpr float POP_SECONDS = 0.22f;

    engine::Vector2 mouseLastPosition;
    engine::Vector2 playerPosition;
    float minXBound = 0.0f;
    float maxXBound = 0.0f;

    static constexpr float SHAKE_SECONDS = 0.3f;
    static constexpr float SHAKE_AMPLITUDE = 0.12f;

    /// Places the character at the bottom edge, alive, wearing the equipped items.
    void Init();
    /// Dresses the character in the currently worn items.
    void UpdatePlayerInfo();
    /// The mouth opens for play.
    void GameStart();
    void Revive();
    /// The mouth touched a food's solid body; the food is pulled into the mouth, and a food already on its
    /// way in counts once.
    void Eat(Food& food);
    /// A food's near-miss zone stopped overlapping the mouth.
    void NearMiss(Food& food);
    /// The response to the pointer channel: a relative horizontal drag, only while a round is played.
    void OnMouseDownEvent(engine::Vector2 touchPosition, bool isNewInteraction, std::int32_t touchID);

    /// Computes the movement bounds from the camera and the body's width.
    void ComputeBounds();

  protected:
    void Update(float deltaTime) override;
    void Start() override;
    void OnDisable() override;

  private:
    void Sick();
    void Win();
    void PlaySfx(AudioSO& audio);
    /// The eat sound of the chain's food at `position` (from 0).
    AudioSO& EatSound(int position) const;
    void PlayParticles(engine::ParticleSystem& effect);
    engine::Routine ShakeCamera();

    engine::RoutineHandle shake_;
    float popLeft_ = 0.0f;
    float popAmount_ = 0.0f;
    engine::Vector2 shakeOrigin_;
};

}  // namespace game

#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class CircleCollider2D;
class Transform;
class Random;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

namespace game {

class DynamicPoolSO;
class GameStateSO;

/// What a Food works with, given when it is added.
struct FoodWiring {
    DynamicPoolSO& dynamicPoolSO;
    GameStateSO& gameStateSO;
    engine::SpriteRenderer& foodSprite;
    engine::Rigidbody2D& rigidBody2D;
    /// The near-miss zone: a trigger circle on the food's own body.
    engine::CircleCollider2D& nearMissCollider;
    /// Draws the spawn angle; the shared generator unless the assembly or a test sets another.
    engine::Random* random = nullptr;
};

/// A falling food, always a pooled copy of its food's template. Init puts it into play; it leaves play by
/// Despawn (eaten, or reached the ground) or when the spawner hands every food back to the pool.
class Food : public engine::Component, public FoodWiring {
  public:
    using Wiring = FoodWiring;
    explicit Food(const Wiring& wiring) : Wiring(wiring) {}

    /// Every food object carries this tag; the mouth and the ground recognise foods by it.
    static constexpr const char* TAG = "Food";

    std::int64_t id() const { return id_; }
    float dropRate() const { return dropRate_; }
    /// Half the size of the sprite's world bounding box, as the food stands now.
    engine::Vector2 HalfSize() const;

    /// Puts a food fresh from the pool into play at `position`, falling at `dropRate`; in Extreme mode it
    /// starts fading after `visibleForSeconds` of game time.
    void Init(std::int64_t id, engine::Vector2 position, float dropRate, float visibleForSeconds);
    /// Switches the near-miss zone off, so one food scores at most one near miss.
    void NearMissTriggered();
    /// Stops the fade and hands the food back to the pool.
    void Despawn();
    /// Eaten: stops falling and goes into the mouth, drawn over the face, shrinking for GULP_SECONDS, then
    /// despawns. It no longer counts as a food in the air (no near miss, no ground).
    void Gulp(const engine::Transform& mouth);

    bool IsFading() const { return static_cast<bool>(foodDisappearCoroutine); }
    bool IsGulping() const { return gulping_; }

    static constexpr float GULP_SECONDS = 0.1f;
    /// Over the character's face, under what it wears.
    static constexpr int GULP_SORTING_ORDER = 15;

  private:
    static constexpr float ALPHA_INVISIBLE = 1.0f / 255.0f;

    engine::Routine Disappear(float visibleForSeconds);
    engine::Routine PullInto(const engine::Transform& mouth);

    std::int64_t id_ = 0;
    float dropRate_ = 0.0f;
    engine::RoutineHandle foodDisappearCoroutine;
    bool gulping_ = false;
    engine::RoutineHandle gulp_;
};

}  // namespace game

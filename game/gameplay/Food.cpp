#include "game/gameplay/Food.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/gameplay/FoodTemplate.h"
#include "game/gameplay/GameStateSO.h"

namespace game {

engine::Vector2 Food::HalfSize() const {
    return foodSprite.bounds().size() * 0.5f;
}

void Food::Init(std::int64_t id, engine::Vector2 position, float dropRate, float visibleForSeconds) {
    dropRate_ = dropRate;
    id_ = id;

    engine::Transform& t = gameObject().transform();
    t.SetPosition({position.x, position.y, 0.0f});
    engine::Random& rng = random ? *random : engine::Random::Shared();
    t.localRotation = static_cast<float>(rng.Range(0, 360));

    rigidBody2D.SetVelocity({0.0f, -dropRate});
    // A copy that bounced off the mouth last time must not keep turning.
    rigidBody2D.SetAngularVelocity(0.0f);
    nearMissCollider.SetEnabled(true);
    foodSprite.color = engine::Color::White();
    // A copy eaten last time comes back whole, behind the character again.
    if (gulp_) StopRoutine(gulp_);
    gulp_ = {};
    gulping_ = false;
    t.localScale = {1.0f, 1.0f};
    foodSprite.sortingOrder = FOOD_SORTING_ORDER;

    // A copy taken over at the pool's limit may still be fading from its previous life.
    if (foodDisappearCoroutine) StopRoutine(foodDisappearCoroutine);
    foodDisappearCoroutine = {};
    if (gameStateSO.currentGameMode == GameMode::Extreme)
        foodDisappearCoroutine = StartRoutine(Disappear(visibleForSeconds));
}

void Food::NearMissTriggered() {
    nearMissCollider.SetEnabled(false);
}

void Food::Gulp(const engine::Transform& mouth) {
    if (gulping_) return;
    gulping_ = true;
    if (foodDisappearCoroutine) {
        StopRoutine(foodDisappearCoroutine);
        foodDisappearCoroutine = {};
    }
    foodSprite.color.a = 1.0f;  // an Extreme food is seen going in
    rigidBody2D.SetVelocity({0.0f, 0.0f});
    NearMissTriggered();
    foodSprite.sortingOrder = GULP_SORTING_ORDER;
    if (!isActiveAndEnabled()) {
        Despawn();
        return;
    }
    gulp_ = StartRoutine(PullInto(mouth));
}

engine::Routine Food::PullInto(const engine::Transform& mouth) {
    engine::Transform& t = gameObject().transform();
    const engine::Vector3 from = t.Position();
    const double start = scene().clock().Time();
    while (true) {
        const float k = std::min(1.0f, static_cast<float>(scene().clock().Time() - start) / GULP_SECONDS);
        // Follows the mouth as the character moves, closing in and shrinking to a crumb.
        const engine::Vector3 to = mouth.Position();
        t.SetPosition({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, from.z});
        const float size = 1.0f - 0.8f * k;
        t.localScale = {size, size};
        if (k >= 1.0f) break;
        co_await engine::NextFrame();
    }
    gulp_ = {};
    Despawn();
}

void Food::Despawn() {
    if (foodDisappearCoroutine) {
        StopRoutine(foodDisappearCoroutine);
        foodDisappearCoroutine = {};
    }
    dynamicPoolSO.ReturnObjectToPool(*this);
}

engine::Routine Food::Disappear(float visibleForSeconds) {
    co_await engine::WaitSeconds(visibleForSeconds);
    // Tied to the physics step rather than the frame time, so the fade keeps pace with the fall.
    const float t = std::min(1.0f, 2.0f * scene().clock().fixedDeltaTime * dropRate_);
    while (true) {
        co_await engine::EndOfFrame();
        const float a = foodSprite.color.a;
        float next = a + (0.0f - a) * t;
        // The geometric fade never reaches 0 in floats (it stalls on the smallest denormal); below one
        // 8-bit step nothing shows any more, so that is where it ends.
        if (next < ALPHA_INVISIBLE) next = 0.0f;
        foodSprite.color.a = next;
        if (next <= 0.0f) break;
    }
    foodDisappearCoroutine = {};
}

}  // namespace game

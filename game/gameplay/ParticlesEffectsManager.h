#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace game {

class DynamicPoolSO;

/// What a ParticlesEffectsManager works with, given when it is added.
struct ParticlesEffectsManagerWiring {
    DynamicPoolSO& dynamicPoolSO;
    /// Where effects go when a request names no parent.
    engine::GameObject& poolHolder;
};

/// Plays pooled copies of particle-effect templates on request; at most a few of one template at a time,
/// the oldest restarting when one more is asked for.
class ParticlesEffectsManager : public engine::Component, public ParticlesEffectsManagerWiring {
  public:
    using Wiring = ParticlesEffectsManagerWiring;
    explicit ParticlesEffectsManager(const Wiring& wiring) : Wiring(wiring) {}

    static constexpr int EFFECT_POOL_LIMIT = 5;

    void SpawnParticles(engine::ParticleSystem* effectTemplate, engine::Vector3 pos,
                        engine::Transform* parent);
    void StopParticles(engine::ParticleSystem* effectTemplate);
};

}  // namespace game

/*
 * A channel carrying a particle system, a vector and a transform; both objects travel as pointers.
 */
#pragma once

#include "engine/Math.h"
#include "game/framework/TypedGameEvent.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

namespace game {

class ParticleSystemVector3GameEvent final
    : public TypedGameEvent<engine::ParticleSystem*, engine::Vector3, engine::Transform*> {};

}  // namespace game

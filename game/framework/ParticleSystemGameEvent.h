/*
 * A channel carrying a particle system pointer; a forward declaration suffices here.
 */
#pragma once

#include "game/framework/TypedGameEvent.h"

namespace engine {
class ParticleSystem;
}  // namespace engine

namespace game {

class ParticleSystemGameEvent final : public TypedGameEvent<engine::ParticleSystem*> {};

}  // namespace game

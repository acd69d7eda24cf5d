/*
 * Fixes the typed listener's payload to a raw particle system pointer, which the type allows to be
 * null.
 */
#pragma once

#include "game/framework/ParticleSystemGameEvent.h"

namespace game {

class ParticleSystemGameEventListener final : public TypedGameEventListener<engine::ParticleSystem*> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

/*
 * Names the listener for channels carrying a particle system, a vector and a transform; the base
 * does the work.
 */
#pragma once

#include "game/framework/ParticleSystemVector3GameEvent.h"

namespace game {

class ParticleSystemVector3GameEventListener final
    : public TypedGameEventListener<engine::ParticleSystem*, engine::Vector3, engine::Transform*> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

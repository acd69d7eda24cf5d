/*
 * Fixes the typed listener's payload to one float, inheriting its constructors.
 */
#pragma once

#include "game/framework/FloatGameEvent.h"

namespace game {

class FloatGameEventListener final : public TypedGameEventListener<float> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

/*
 * Fixes the typed listener's payload to two 32-bit integers, inheriting its constructors.
 */
#pragma once

#include "game/framework/IntIntGameEvent.h"

namespace game {

class IntIntGameEventListener final : public TypedGameEventListener<std::int32_t, std::int32_t> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

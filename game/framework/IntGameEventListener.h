/*
 * Fixes the typed listener's payload to one 32-bit integer, inheriting its constructors.
 */
#pragma once

#include "game/framework/IntGameEvent.h"

namespace game {

class IntGameEventListener final : public TypedGameEventListener<std::int32_t> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

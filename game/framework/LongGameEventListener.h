/*
 * Fixes the typed listener's payload to one 64-bit integer, inheriting its constructors.
 */
#pragma once

#include "game/framework/LongGameEvent.h"

namespace game {

class LongGameEventListener final : public TypedGameEventListener<std::int64_t> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

/*
 * Fixes the typed listener's payload to a 64-bit integer followed by two 32-bit ones.
 */
#pragma once

#include "game/framework/LongIntIntGameEvent.h"

namespace game {

class LongIntIntGameEventListener final
    : public TypedGameEventListener<std::int64_t, std::int32_t, std::int32_t> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

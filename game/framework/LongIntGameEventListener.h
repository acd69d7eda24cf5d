/*
 * Fixes the typed listener's payload to a 64-bit integer followed by a 32-bit one.
 */
#pragma once

#include "game/framework/LongIntGameEvent.h"

namespace game {

class LongIntGameEventListener final : public TypedGameEventListener<std::int64_t, std::int32_t> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

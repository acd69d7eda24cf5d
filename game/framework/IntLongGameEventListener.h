/*
 * Fixes the typed listener's payload to a 32-bit integer followed by a 64-bit one.
 */
#pragma once

#include "game/framework/IntLongGameEvent.h"

namespace game {

class IntLongGameEventListener final : public TypedGameEventListener<std::int32_t, std::int64_t> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

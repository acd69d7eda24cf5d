/*
 * Names the listener for channels carrying a 2D vector and a 32-bit number.
 */
#pragma once

#include "game/framework/Vector2IntGameEvent.h"

namespace game {

class Vector2IntGameEventListener final : public TypedGameEventListener<engine::Vector2, std::int32_t> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

/*
 * Names the listener for channels carrying a 2D vector, a flag and a number.
 */
#pragma once

#include "game/framework/Vector2BoolIntGameEvent.h"

namespace game {

class Vector2BoolIntGameEventListener final
    : public TypedGameEventListener<engine::Vector2, bool, std::int32_t> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

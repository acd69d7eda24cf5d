/*
 * A channel carrying a 2D vector by value type and a 32-bit integer.
 */
#pragma once

#include <cstdint>

#include "engine/Math.h"
#include "game/framework/TypedGameEvent.h"

namespace game {

class Vector2IntGameEvent final : public TypedGameEvent<engine::Vector2, std::int32_t> {};

}  // namespace game

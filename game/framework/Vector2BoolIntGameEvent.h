/*
 * A channel carrying a 2D vector, a flag and a 32-bit integer.
 */
#pragma once

#include <cstdint>

#include "engine/Math.h"
#include "game/framework/TypedGameEvent.h"

namespace game {

class Vector2BoolIntGameEvent final : public TypedGameEvent<engine::Vector2, bool, std::int32_t> {};

}  // namespace game

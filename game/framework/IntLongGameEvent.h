/*
 * A channel carrying a 32-bit integer, then a 64-bit one.
 */
#pragma once

#include <cstdint>

#include "game/framework/TypedGameEvent.h"

namespace game {

class IntLongGameEvent final : public TypedGameEvent<std::int32_t, std::int64_t> {};

}  // namespace game

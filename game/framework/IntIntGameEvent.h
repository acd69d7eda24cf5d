/*
 * A channel whose raise carries two 32-bit integers, in order.
 */
#pragma once

#include <cstdint>

#include "game/framework/TypedGameEvent.h"

namespace game {

class IntIntGameEvent final : public TypedGameEvent<std::int32_t, std::int32_t> {};

}  // namespace game

/*
 * A channel carrying one 64-bit integer followed by two 32-bit ones.
 */
#pragma once

#include <cstdint>

#include "game/framework/TypedGameEvent.h"

namespace game {

class LongIntIntGameEvent final : public TypedGameEvent<std::int64_t, std::int32_t, std::int32_t> {};

}  // namespace game

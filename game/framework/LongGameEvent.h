/*
 * A channel that sends one 64-bit integer to its listeners.
 */
#pragma once

#include <cstdint>

#include "game/framework/TypedGameEvent.h"

namespace game {

class LongGameEvent final : public TypedGameEvent<std::int64_t> {};

}  // namespace game

/*
 * A channel that sends one 32-bit integer to its registered listeners.
 */
#pragma once

#include <cstdint>

#include "game/framework/TypedGameEvent.h"

namespace game {

class IntGameEvent final : public TypedGameEvent<std::int32_t> {};

}  // namespace game

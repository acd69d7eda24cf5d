/*
 * A channel carrying a nullable text and three 32-bit integers, told apart only by position.
 */
#pragma once

#include <cstdint>

#include "game/framework/NullableString.h"
#include "game/framework/TypedGameEvent.h"

namespace game {

class StringIntIntIntGameEvent final
    : public TypedGameEvent<NullableString, std::int32_t, std::int32_t, std::int32_t> {};

}  // namespace game

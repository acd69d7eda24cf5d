/*
 * A channel carrying four nullable texts; sharing one type, they are told apart only by position.
 */
#pragma once

#include "game/framework/NullableString.h"
#include "game/framework/TypedGameEvent.h"

namespace game {

class StringStringStringStringGameEvent final
    : public TypedGameEvent<NullableString, NullableString, NullableString, NullableString> {};

}  // namespace game

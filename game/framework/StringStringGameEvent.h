/*
 * A channel carrying two texts, each of which may be null independently.
 */
#pragma once

#include "game/framework/NullableString.h"
#include "game/framework/TypedGameEvent.h"

namespace game {

class StringStringGameEvent final : public TypedGameEvent<NullableString, NullableString> {};

}  // namespace game

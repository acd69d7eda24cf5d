/*
 * A channel carrying two nullable texts, then a flag, to its listeners.
 */
#pragma once

#include "game/framework/NullableString.h"
#include "game/framework/TypedGameEvent.h"

namespace game {

class StringStringBoolGameEvent final : public TypedGameEvent<NullableString, NullableString, bool> {};

}  // namespace game

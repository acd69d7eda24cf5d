/*
 * A channel carrying one text, which may be null, by reference.
 */
#pragma once

#include "game/framework/NullableString.h"
#include "game/framework/TypedGameEvent.h"

namespace game {

class StringGameEvent final : public TypedGameEvent<NullableString> {};

}  // namespace game

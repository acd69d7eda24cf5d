/*
 * Forwards two nullable texts to responses, valid during the call.
 */
#pragma once

#include "game/framework/StringStringGameEvent.h"

namespace game {

class StringStringGameEventListener final : public TypedGameEventListener<NullableString, NullableString> {};

}  // namespace game

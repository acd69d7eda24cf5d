/*
 * Forwards one nullable text; responses must copy it to keep it.
 */
#pragma once

#include "game/framework/StringGameEvent.h"

namespace game {

class StringGameEventListener final : public TypedGameEventListener<NullableString> {};

}  // namespace game

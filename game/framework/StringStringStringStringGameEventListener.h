/*
 * Names the listener for four-text channels, adding no state or behaviour to the base that
 * registers and forwards.
 */
#pragma once

#include "game/framework/StringStringStringStringGameEvent.h"

namespace game {

class StringStringStringStringGameEventListener final
    : public TypedGameEventListener<NullableString, NullableString, NullableString, NullableString> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

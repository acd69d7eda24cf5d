/*
 * Names the listener for three-text channels; the texts reach the response in the order raised.
 */
#pragma once

#include "game/framework/StringStringStringGameEvent.h"

namespace game {

class StringStringStringGameEventListener final
    : public TypedGameEventListener<NullableString, NullableString, NullableString> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

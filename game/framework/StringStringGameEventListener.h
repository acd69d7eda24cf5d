/*
 * Names the listener for two-text channels; the inherited constructor takes the channel to join.
 */
#pragma once

#include "game/framework/StringStringGameEvent.h"

namespace game {

class StringStringGameEventListener final : public TypedGameEventListener<NullableString, NullableString> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

/*
 * Names the listener for single-text channels; registering and forwarding come from the base.
 */
#pragma once

#include "game/framework/StringGameEvent.h"

namespace game {

class StringGameEventListener final : public TypedGameEventListener<NullableString> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

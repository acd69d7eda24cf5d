/*
 * Fixes the listener template to two bools, which the compiler accepts even if swapped.
 */
#pragma once

#include "game/framework/BoolBoolGameEvent.h"

namespace game {

class BoolBoolGameEventListener final : public TypedGameEventListener<bool, bool> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

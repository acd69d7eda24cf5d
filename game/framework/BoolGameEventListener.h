/*
 * Fixes the listener template to one bool; behaviour comes from the base.
 */
#pragma once

#include "game/framework/BoolGameEvent.h"

namespace game {

class BoolGameEventListener final : public TypedGameEventListener<bool> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

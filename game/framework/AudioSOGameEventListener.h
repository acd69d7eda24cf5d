/*
 * Fixes the listener template to an AudioSO pointer, inheriting its constructors unchanged.
 */
#pragma once

#include "game/framework/AudioSOGameEvent.h"

namespace game {

class AudioSOGameEventListener final : public TypedGameEventListener<AudioSO*> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

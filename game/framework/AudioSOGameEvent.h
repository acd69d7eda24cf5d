/*
 * Defines the game event whose single argument is an AudioSO pointer.
 */
#pragma once

#include "game/framework/TypedGameEvent.h"

namespace game {

// A forward declaration is enough, since only a pointer is passed.
class AudioSO;

class AudioSOGameEvent final : public TypedGameEvent<AudioSO*> {};

}  // namespace game

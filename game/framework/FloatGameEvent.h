/*
 * Fixes the typed event channel to a float payload and closes it to subclassing.
 */
#pragma once

#include "game/framework/TypedGameEvent.h"

namespace game {

class FloatGameEvent final : public TypedGameEvent<float> {};

}  // namespace game

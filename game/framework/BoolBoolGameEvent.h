/*
 * Defines the game event that carries two bool arguments together.
 */
#pragma once

#include "game/framework/TypedGameEvent.h"

namespace game {

class BoolBoolGameEvent final : public TypedGameEvent<bool, bool> {};

}  // namespace game

/*
 * Defines the game event that carries one bool argument.
 */
#pragma once

#include "game/framework/TypedGameEvent.h"

namespace game {

class BoolGameEvent final : public TypedGameEvent<bool> {};

}  // namespace game

/*
 * Names the listener for channels carrying two texts and a flag; the base forwards them.
 */
#pragma once

#include "game/framework/StringStringBoolGameEvent.h"

namespace game {

class StringStringBoolGameEventListener final
    : public TypedGameEventListener<NullableString, NullableString, bool> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

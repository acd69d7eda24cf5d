/*
 * Names the listener for channels carrying a text and three 32-bit numbers, in that order.
 */
#pragma once

#include "game/framework/StringIntIntIntGameEvent.h"

namespace game {

class StringIntIntIntGameEventListener final
    : public TypedGameEventListener<NullableString, std::int32_t, std::int32_t, std::int32_t> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

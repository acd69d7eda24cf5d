/*
 * Names the listener for channels pairing a text with a 32-bit number.
 */
#pragma once

#include "game/framework/StringIntGameEvent.h"

namespace game {

class StringIntGameEventListener final : public TypedGameEventListener<NullableString, std::int32_t> {
  public:
    using TypedGameEventListener::TypedGameEventListener;
};

}  // namespace game

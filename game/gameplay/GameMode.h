#pragma once

#include <cstdint>

namespace game {

/// Extreme doubles the score and hides foods shortly after they appear.
enum class GameMode : std::int32_t {
    Normal = 0,
    Extreme = 1,
};

}  // namespace game

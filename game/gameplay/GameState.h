#pragma once

#include <cstdint>

namespace game {

/// Where the game is in its cycle of rounds.
enum class GameState : std::int32_t {
    Pending = 0,
    InGame = 1,
    LevelComplete = 2,
    GameOver = 3,
};

}  // namespace game

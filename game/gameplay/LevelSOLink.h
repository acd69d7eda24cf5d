#pragma once

#include <memory>

#include "game/gameplay/LevelSO.h"

namespace game {

/// A run of stages that share one level: the next NumberOfLevelsLinked stages play levelSO.
struct LevelSOLink {
    int NumberOfLevelsLinked = 0;
    std::shared_ptr<const LevelSO> levelSO;
};

}  // namespace game

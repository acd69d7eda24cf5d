#pragma once

#include "game/gameplay/GameMode.h"

namespace game {

/// Points per eaten food and per near miss: stage + 1, doubled in Extreme.
class ScoreCalculationHelper {
  public:
    static int GetEatScore(GameMode currentGameMode, int currentStage);
    static int GetNearMissScore(GameMode currentGameMode, int currentStage);
};

}  // namespace game

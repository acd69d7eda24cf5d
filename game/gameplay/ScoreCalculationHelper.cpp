/*
 * Both public calls share one formula, so an eaten food and a near miss pay the same: stage index
 * 3 gives 4 points in Normal and 8 in Extreme.
 */
#include "game/gameplay/ScoreCalculationHelper.h"

namespace game {
namespace {

int StageScore(GameMode mode, int stage) {
    return mode == GameMode::Extreme ? 2 * stage + 2 : stage + 1;
}

}  // namespace

int ScoreCalculationHelper::GetEatScore(GameMode currentGameMode, int currentStage) {
    return StageScore(currentGameMode, currentStage);
}

int ScoreCalculationHelper::GetNearMissScore(GameMode currentGameMode, int currentStage) {
    return StageScore(currentGameMode, currentStage);
}

}  // namespace game

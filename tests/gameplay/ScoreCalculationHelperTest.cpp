/*
 * Checks the points for eating and for a near miss against one table of modes and stages, since
 * both must give the same amount.
 */
#include <gtest/gtest.h>

#include "game/gameplay/ScoreCalculationHelper.h"

using namespace game;

TEST(ScoreCalculationHelper, StagePlusOneDoubledInExtreme) {
    // Stages count from zero: Normal 9 gives 9 + 1 = 10, Extreme 9 gives (9 + 1) * 2 = 20.
    const struct {
        GameMode mode;
        int stage;
        int points;
    } cases[] = {
        {GameMode::Normal, 0, 1},         {GameMode::Normal, 9, 10},  {GameMode::Normal, 250, 251},
        {GameMode::Extreme, 0, 2},        {GameMode::Extreme, 9, 20}, {GameMode::Extreme, 250, 502},
        {static_cast<GameMode>(7), 4, 5},  // an unknown mode scores as Normal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScoreCalculationHelper::GetEatScore(c.mode, c.stage), c.points)
            << static_cast<int>(c.mode) << " stage " << c.stage;
        EXPECT_EQ(ScoreCalculationHelper::GetNearMissScore(c.mode, c.stage), c.points)
            << static_cast<int>(c.mode) << " stage " << c.stage;
    }
}

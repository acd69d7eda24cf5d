#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "tests/support/GameHarness.h"

TEST(StartUp, TheGameStartsHeadlessAndRunsOnTheFixedFrameTime) {
    testsupport::GameHarness game;
    ASSERT_NE(&game.runtime(), nullptr);
    game.Advance(1.0);
    EXPECT_NEAR(game.runtime().scene().clock().Time(), 1.0, 1.0 / 60.0);
    EXPECT_EQ(game.runtime().scene().clock().FrameCount(), 60u);
}

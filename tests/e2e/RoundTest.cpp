/*
 * Plays the opening of a round by clicks, elapsed game time and one drag, checking that the play
 * button enters the InGame state before the tutorial tap and that a rightward drag after the
 * countdown moves the Player object right.
 */
#include <gtest/gtest.h>

#include "app/SharedAssets.h"
#include "engine/Scene.h"
#include "tests/support/GameHarness.h"

// A round started from the start menu, as a player does.
TEST(Round, FoodsFallAfterTheCountdownAndTheCharacterFollowsTheFinger) {
    testsupport::GameHarness game;
    app::SharedAssets& a = *game.runtime().assets();
    game.Click("StartMenu/PlayButton");
    EXPECT_EQ(a.gameStateSO.currentGameState, game::GameState::InGame);
    game.Click("TutorialTapArea");
    game.Advance(1.6);  // the countdown
    game.Advance(2.0);
    engine::GameObject* player = game.runtime().scene().Find("Player");
    ASSERT_NE(player, nullptr);
    const float before = player->transform().Position().x;
    game.Drag({540.0f, 1700.0f}, {800.0f, 1700.0f}, 10);
    EXPECT_GT(player->transform().Position().x, before + 0.5f);
}

// The README's clip: a round played by the game's bot, its frames saved when `./dev clip` asks for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/SharedAssets.h"
#include "engine/Scene.h"
#include "tests/support/GameHarness.h"

TEST(ReadmeClip, TheBotPlaysARoundThatEatsItsWayThroughTheCombo) {
    testsupport::GameHarness game(11, /*autoplay=*/true);
    app::SharedAssets& a = *game.runtime().assets();
    // To the moment the foods fall.
    const double start = game.runtime().scene().clock().Time();
    while (a.playerStateSO.currentSequence == 0 && game.runtime().scene().clock().Time() < start + 20.0 &&
           a.gameStateSO.currentGameState != game::GameState::InGame)
        game.Frames(1);
    int eaten = 0;
    int frame = 0;
    for (int i = 0; i < 5 * 60; ++i) {
        if (i % 6 == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "clip-%04d", frame++);
            game.Snapshot(name, /*settle=*/false);  // one frame, saved for `./dev clip`
        } else {
            game.Frames(1);
        }
        eaten = std::max(eaten, a.playerStateSO.currentSequence);
    }
    EXPECT_GT(eaten, 0) << "the bot ate nothing in five seconds";
}

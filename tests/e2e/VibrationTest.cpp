#include <gtest/gtest.h>

#include "app/SharedAssets.h"
#include "engine/Haptics.h"
#include "tests/support/GameHarness.h"

// The Vibration switch of the settings is stored like the sound switches, and the game asks the platform
// for a vibration on the moments that matter only while it is on.
TEST(Vibration, TheSwitchPersistsAcrossARestartAndSilencesThePulses) {
    testsupport::GameHarness game;
    app::SharedAssets* a = game.runtime().assets();
    EXPECT_TRUE(a->playerPrefSO.Vibration()) << "on for a new player";
    const auto pulses = [&] { return game.runtime().haptics().pulses(); };

    const auto before = pulses();
    a->updateSequenceEvent.Raise();  // a food eaten
    a->levelCompleteEvent.Raise();
    EXPECT_EQ(pulses(), before + 2);

    game.Frames(5);
    a->closeMenuEvent.Raise(a->levelCompleteMenuID.Value);
    game.Frames(1);
    a->openMenuEvent.Raise(a->settingsMenuID.Value);
    game.Frames(1);
    ASSERT_TRUE(game.IsShown("SettingsMenu/Panel/VibrationRow/VibrationToggle/On"));
    game.Click("VibrationToggle");
    EXPECT_TRUE(game.IsShown("SettingsMenu/Panel/VibrationRow/VibrationToggle/Off"));
    EXPECT_FALSE(a->playerPrefSO.Vibration());
    // The row's icon shows the state as well.
    EXPECT_TRUE(game.IsShown("SettingsMenu/Panel/VibrationRow/IconOff"));
    EXPECT_FALSE(game.IsShown("SettingsMenu/Panel/VibrationRow/Icon"));

    game.Restart();
    a = game.runtime().assets();
    EXPECT_FALSE(a->playerPrefSO.Vibration()) << "the switch was not kept";
    a->openMenuEvent.Raise(a->settingsMenuID.Value);
    game.Frames(1);
    EXPECT_TRUE(game.IsShown("SettingsMenu/Panel/VibrationRow/VibrationToggle/Off"))
        << "the switch shows the stored state";
    const auto off = pulses();
    a->updateSequenceEvent.Raise();
    a->gameOverEvent.Raise();
    EXPECT_EQ(pulses(), off) << "a vibration while switched off";
}

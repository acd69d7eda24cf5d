/*
 * Checks how the game's sounds are matched by name to the clips a synth makes from recipes. One
 * test loads the shipped recipes and expects a full match; the other supplies a single recipe and
 * expects the load to report failure, yet keep the clip it did find. Both start the log capture
 * before the load, so that its messages can be printed or counted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/Resources.h"
#include "engine/audio/SoundSynth.h"
#include "game/audio/GameSounds.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

using engine::LogLevel;
using testsupport::LogCapture;

using testsupport::DataDir;

namespace {

TEST(GameSounds, EverySoundGetsItsClipFromTheShippedRecipes) {
    engine::SoundSynth synth;
    ASSERT_TRUE(synth.LoadRecipes(engine::Resources(DataDir())));
    game::GameSounds sounds;
    LogCapture log;
    EXPECT_TRUE(sounds.Load(synth)) << log.Dump();

    std::set<std::string> names;
    for (game::AudioSO* s : sounds.All()) {
        EXPECT_EQ(s->audioClip, synth.Find(s->name)) << s->name;
        EXPECT_NE(s->audioClip, nullptr) << s->name;
        EXPECT_GT(s->volume, 0.0f) << s->name;
        EXPECT_LE(s->volume, 1.0f) << s->name;
        EXPECT_FALSE(s->HasSecondHalfLoopingClip()) << s->name;
        names.insert(s->name);
    }
    // The set drops repeats, so two sounds sharing a name would leave it smaller than COUNT.
    EXPECT_EQ(names.size(), game::GameSounds::COUNT) << "names are unique";
    EXPECT_EQ(sounds.music.audioClip, synth.Find("music"));
    EXPECT_EQ(sounds.nearMiss.audioClip, synth.Find("near_miss"));
}

TEST(GameSounds, AMissingRecipeLeavesThatSoundSilentAndSaysWhich) {
    engine::SoundSynth synth;
    ASSERT_TRUE(synth.LoadRecipesFromText(
        R"({"sampleRate": 8000, "sounds": {"eat": {"parts": [{"type": "tone", "note": "C5", "duration": 0.1}]}}})",
        "sounds.json"));
    game::GameSounds sounds;
    LogCapture log;
    EXPECT_FALSE(sounds.Load(synth));
    EXPECT_NE(sounds.eat.audioClip, nullptr);
    EXPECT_EQ(sounds.win.audioClip, nullptr);
    // "eat" is the one sound with a recipe here, so this total changes when the game gains or
    // loses a sound.
    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to find the clip of the sound: "), 11) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to find the clip of the sound: gacha_roll"), 1);
}

}  // namespace

/*
 * Checks that the game's sounds pick up their clips from a synthesizer's recipes, and that sounds
 * heard together stay below a peak limit. Each test loads recipes into a synthesizer first and
 * then lets the sounds find their clips in it by name. Two tests use the shipped recipe data, so
 * editing a recipe or a volume can fail them, and the third uses a small inline recipe to show
 * what happens when most are absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundSynth.h"
#include "game/audio/GameSounds.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

using engine::LogLevel;
using testsupport::LogCapture;

using testsupport::DataDir;

namespace {

// Ties each sound to the clip the synthesizer finds under that sound's name, so a misspelt name
// fails here.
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
    // The set drops duplicates, so a repeated name would leave it short of the expected count.
    EXPECT_EQ(names.size(), game::GameSounds::COUNT) << "names are unique";
    EXPECT_EQ(sounds.music.audioClip, synth.Find("music"));
    EXPECT_EQ(sounds.nearMiss.audioClip, synth.Find("near_miss"));
    EXPECT_EQ(sounds.tap.audioClip, synth.Find("tap"));
    EXPECT_EQ(sounds.gift.audioClip, synth.Find("gift"));

    // The chain climbs the recipe's steps, then holds the highest.
    const int steps = synth.StepCount("eat");
    // With a single step, climbing and holding would look the same, so the loop below would prove
    // nothing.
    ASSERT_GE(steps, 2);
    for (std::size_t i = 0; i < sounds.eatChain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sounds.eatChain[i].name, "eat");
        EXPECT_EQ(sounds.eatChain[i].volume, sounds.eat.volume);
        // The index is capped at the last step. With 3 steps, say, entries 0, 1 and 2 take their
        // own step and later ones stay on step 2.
        EXPECT_EQ(sounds.eatChain[i].audioClip, synth.Find("eat", std::min(static_cast<int>(i), steps - 1)));
    }
    EXPECT_EQ(sounds.eatChain[0].audioClip, sounds.eat.audioClip);
}

// The moments a round does not reach (the gacha, the gift, a lost round), each mixed as the game plays it at
// its sounds' volumes, over the music at its loudest: under -1 dBFS, like the won round's.
TEST(GameSounds, TheSoundsOfEachMomentMixedOverTheMusicStayUnderMinusOneDbfs) {
    engine::SoundSynth synth;
    ASSERT_TRUE(synth.LoadRecipes(engine::Resources(DataDir())));
    game::GameSounds s;
    ASSERT_TRUE(s.Load(synth));
    struct Play {
        const game::AudioSO* sound;
        float at;  // seconds into the moment
    };
    struct Moment {
        const char* name;
        std::vector<Play> plays;
    };
    const Moment moments[] = {
        {"a menu opened by a tap", {{&s.tap, 0}, {&s.menuClose, 0}, {&s.menuOpen, 0}}},
        {"the spin's last hop, then the reveal",
         {{&s.tap, 0}, {&s.gachaRoll, 2.4f}, {&s.gachaRoll, 2.8f}, {&s.reveal, 3.2f}}},
        {"the gift taken from its menu", {{&s.tap, 0}, {&s.gift, 0}, {&s.menuClose, 0}}},
        {"sick, then the game-over menu",
         {{&s.eat, 0}, {&s.lose, 0}, {&s.menuClose, 0}, {&s.menuOpen, 0.4f}}},
        {"the countdown's end", {{&s.tap, 0}, {&s.countdownTick, 0}, {&s.countdownEnd, 0.5f}}},
    };
    // Takes the music's highest sample at its own volume. Adding this to the effects' peak assumes
    // both peaks fall together, so the result holds wherever the music happens to be.
    const float music = s.music.audioClip->Peak() * s.music.volume;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        const int rate = synth.sampleRate();
        std::vector<float> mix;
        for (const Play& p : m.plays) {
            ASSERT_NE(p.sound->audioClip, nullptr) << p.sound->name;
            // Turns a start time into a sample index. At 8000 samples a second, 0.5 seconds
            // becomes index 4000.
            const auto from = static_cast<std::size_t>(std::lround(p.at * static_cast<float>(rate)));
            const std::vector<float>& samples = p.sound->audioClip->samples();
            // Grows the mix to fit this sound's end and never shrinks it, so a shorter sound can't
            // cut off a longer one. New samples start at zero, ready to be added to.
            mix.resize(std::max(mix.size(), from + samples.size()), 0.0f);
            for (std::size_t i = 0; i < samples.size(); ++i)
                mix[from + i] += p.sound->volume * samples[i];
        }
        float peak = 0.0f;
        // Negative swings count as well, hence the absolute value.
        for (const float x : mix)
            peak = std::max(peak, std::fabs(x));
        // The limit of -1 dBFS works out to about 0.891 of full scale.
        EXPECT_LE(peak + music, std::pow(10.0f, -1.0f / 20.0f)) << "effects " << peak << " + music " << music;
    }
}

// Only eat has a recipe here. Load reports failure but still gives eat its clip, and the sounds it
// can't find keep a null one.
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
    for (const game::AudioSO& step : sounds.eatChain)
        EXPECT_EQ(step.audioClip, sounds.eat.audioClip) << "a recipe without steps sounds the same all along";
    // Each missing sound is logged once, by name. The chain's entries share eat's recipe and so
    // add no errors.
    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to find the clip of the sound: "), 14) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to find the clip of the sound: gacha_roll"), 1);
}

}  // namespace

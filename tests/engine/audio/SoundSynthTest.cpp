/*
 * Checks how JSON recipes become audio clips: their length, pitch, loudness, transposed steps,
 * error reports, cache on disk and WAV image. A test loads recipes into a fresh SoundSynth, from
 * text or through Resources, then asks Find for a clip and measures its samples. Where messages
 * matter, a LogCapture is created before the load, because the counts are about what the load
 * logs. OneSound wraps a small recipe under the name "s", and Pitch turns a stretch of samples
 * back into a frequency, so expectations can be written in hertz and seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Resources.h"
#include "engine/audio/SoundSynth.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

using namespace engine;
using testsupport::LogCapture;

using testsupport::DataDir;

namespace {

// The recipe is pasted in unparsed, so a broken one reaches the loader still broken. The closing
// braces end "sounds" and the outer object. At 8000 samples a second, 0.5 s is 4000 samples.
std::string OneSound(const std::string& recipe) {
    return R"({"sampleRate": 8000, "sounds": {"s": )" + recipe + "}}";
}

// Upward zero crossings per second over [from, to) seconds: the pitch of a plain wave.
float Pitch(const AudioClip& clip, float from, float to) {
    const auto& s = clip.samples();
    const auto a = static_cast<std::size_t>(from * clip.sampleRate());
    const auto b = static_cast<std::size_t>(to * clip.sampleRate());
    int crossings = 0;
    // Starts one past a because each step looks back at s[i - 1]. The indexes are not checked
    // against the clip, so the window must end within it.
    for (std::size_t i = a + 1; i < b; ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
    // A window of 0.8 s at 440 Hz holds about 352 crossings, and one more or less moves the result
    // by 1.25 Hz. In a 0.2 s window one crossing is worth 5 Hz, so shorter windows need wider
    // tolerances.
    return static_cast<float>(crossings) / (to - from);
}

}  // namespace

// -1 dBFS as a sample value.
const float MINUS_ONE_DBFS = std::pow(10.0f, -1.0f / 20.0f);

TEST(SoundSynth, TheGamesRecipesAllBuildCleanSoundsUnderMinusOneDbfs) {
    LogCapture log;
    SoundSynth synth;
    ASSERT_TRUE(synth.LoadRecipes(Resources(DataDir()))) << log.Dump();
    // A recipe too loud for its gain is rescued with a warning; the shipped ones must not need it.
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0) << log.Dump();

    const std::vector<std::string> names = synth.names();
    for (const char* name :
         {"eat", "gain_point", "win", "happy", "lose", "near_miss", "countdown_tick", "countdown_end",
          "gacha_roll", "menu_open", "menu_close", "music", "tap", "reveal", "gift"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // Walks the names the synth reports, not just the fifteen above, so a recipe added to the
    // shipped file is held to the same limits in each of its steps.
    for (const std::string& name : names)
        for (int step = 0; step < synth.StepCount(name); ++step) {
            SCOPED_TRACE(name + " step " + std::to_string(step));
            const AudioClip* clip = synth.Find(name, step);
            ASSERT_NE(clip, nullptr);
            EXPECT_GT(clip->length(), 0.03f);
            EXPECT_GT(clip->Peak(), 0.1f) << "audible";
            EXPECT_LE(clip->Peak(), MINUS_ONE_DBFS) << "headroom, never clipping";
            const auto& s = clip->samples();
            EXPECT_LT(std::fabs(s.front()), 0.01f) << "starts at silence";
            EXPECT_LT(std::fabs(s.back()), 0.01f) << "ends at silence, so no click and a clean loop seam";
            // A NaN compares false with everything and could slip past a peak found by comparison,
            // so the samples are looked at one by one.
            for (float x : s)
                ASSERT_TRUE(std::isfinite(x));
        }
    EXPECT_GE(synth.Find("music")->length(), 8.0f) << "several bars, not a jingle";
    EXPECT_GE(synth.StepCount("eat"), 5) << "a chain's foods each a step higher";
}

TEST(SoundSynth, LengthsFollowTheRecipe) {
    struct Case {
        const char* recipe;
        float seconds;
    };
    // The sums behind the lengths: the chord's second note starts 0.05 s late, so 0.05 + 0.4. The
    // arpeggio has 3 notes played twice, the last starting at 5 * 0.1, plus 0.3. The melody has 1
    // + 2 + 1 beats of 0.5 s, rest included. In the loop, "length" wins over the 0.2 s part.
    const Case cases[] = {
        {R"({"parts": [{"type": "tone", "note": "A4", "duration": 0.5}]})", 0.5f},
        {R"({"parts": [{"type": "tone", "note": "A4", "duration": 0.2, "at": 0.3}]})", 0.5f},
        {R"({"parts": [{"type": "chord", "notes": ["C4", "E4"], "duration": 0.4, "strum": 0.05}]})", 0.45f},
        {R"({"parts": [{"type": "arpeggio", "notes": ["C4", "E4", "G4"], "step": 0.1, "noteDuration": 0.3,
                        "repeat": 2}]})",
         0.8f},
        {R"({"parts": [{"type": "melody", "bpm": 120, "notes": [["C4", 1], ["R", 2], [["C4", "G4"], 1]]}]})",
         2.0f},
        {R"({"loop": true, "length": 1.5, "parts": [{"type": "noise", "duration": 0.2}]})", 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        SoundSynth synth;
        ASSERT_TRUE(synth.LoadRecipesFromText(OneSound(c.recipe), "t.json"));
        // Rounded rather than cut, because 0.45 has no exact float and a product just under 3600
        // would otherwise lose a sample.
        EXPECT_EQ(synth.Find("s")->samples().size(), static_cast<std::size_t>(std::lround(c.seconds * 8000)));
    }
}

TEST(SoundSynth, NotesAndSweepsHaveTheirPitch) {
    SoundSynth synth;
    // A note may be a name or a plain number, which is taken as hertz; "to" makes the tone slide
    // from "note" to that pitch over its duration.
    ASSERT_TRUE(synth.LoadRecipesFromText(R"({"sampleRate": 44100, "sounds": {
        "a4": {"parts": [{"type": "tone", "note": "A4", "duration": 1}]},
        "c5": {"parts": [{"type": "tone", "note": "C5", "duration": 1}]},
        "fs3": {"parts": [{"type": "tone", "note": "F#3", "duration": 1}]},
        "hz": {"parts": [{"type": "tone", "note": 1000, "duration": 1}]},
        "sweep": {"parts": [{"type": "tone", "note": 200, "to": 800, "duration": 2}]}}})",
                                          "t.json"));
    EXPECT_NEAR(Pitch(*synth.Find("a4"), 0.1f, 0.9f), 440.0f, 3.0f);
    EXPECT_NEAR(Pitch(*synth.Find("c5"), 0.1f, 0.9f), 523.25f, 3.0f);
    EXPECT_NEAR(Pitch(*synth.Find("fs3"), 0.1f, 0.9f), 185.0f, 3.0f);
    EXPECT_NEAR(Pitch(*synth.Find("hz"), 0.1f, 0.9f), 1000.0f, 3.0f);
    const AudioClip& sweep = *synth.Find("sweep");
    // The expected values are close to a slide by equal ratios: 200 * 4^0.05 is about 214 Hz at
    // 0.1 s, and 200 * 4^0.95 about 746 Hz at 1.9 s.
    EXPECT_NEAR(Pitch(sweep, 0.0f, 0.2f), 215.0f, 15.0f);
    EXPECT_NEAR(Pitch(sweep, 1.8f, 2.0f), 745.0f, 30.0f);
}

TEST(SoundSynth, LevelsFollowGainAndLoudMixesAreScaledDownToMinusOneDbfsWithAWarning) {
    LogCapture log;
    SoundSynth synth;
    ASSERT_TRUE(synth.LoadRecipesFromText(R"({"sounds": {
        "half": {"gain": 0.5, "parts": [{"type": "tone", "note": "A4", "duration": 0.5}]},
        "loud": {"gain": 4, "parts": [{"type": "chord", "wave": "square", "gain": 4,
                                        "notes": ["C4", "E4", "G4", "C5", "E5"], "duration": 0.5}]}}})",
                                          "t.json"));
    EXPECT_NEAR(synth.Find("half")->Peak(), 0.5f, 0.01f);
    // Together with the next line this pins the peak between 0.88 and about 0.891, so the mix must
    // be scaled to the limit and not simply made much quieter.
    EXPECT_GT(synth.Find("loud")->Peak(), 0.88f);
    EXPECT_LE(synth.Find("loud")->Peak(), MINUS_ONE_DBFS);
    // One warning in total, and one match for each fragment below, means that a single message
    // carries both; "half" must log none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Warning, "sound \"loud\": peaks at "), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Warning, "would fit"), 1) << log.Dump();
}

// Each step is the recipe again, its tones that many semitones higher; noise and length stay.
TEST(SoundSynth, StepsBuildTheRecipeTransposedOncePerStep) {
    LogCapture log;
    SoundSynth synth;
    ASSERT_TRUE(synth.LoadRecipesFromText(R"({"sampleRate": 44100, "sounds": {
        "plain": {"parts": [{"type": "tone", "note": "A4", "duration": 0.5}]},
        "rise": {"steps": [0, 12, 7, -12], "parts": [
            {"type": "tone", "note": "A4", "duration": 1},
            {"type": "noise", "at": 1, "duration": 0.1, "gain": 0.2}]}}})",
                                          "t.json"))
        << log.Dump();
    EXPECT_EQ(synth.StepCount("plain"), 1);
    EXPECT_EQ(synth.StepCount("rise"), 4);
    EXPECT_EQ(synth.StepCount("none"), 0);
    // Compares pointers: leaving the step out gives the very clip of step 0, not a copy. Steps
    // outside the list give null and are not clamped to the nearest one.
    EXPECT_EQ(synth.Find("rise", 0), synth.Find("rise"));
    EXPECT_EQ(synth.Find("rise", 4), nullptr);
    EXPECT_EQ(synth.Find("rise", -1), nullptr);
    EXPECT_EQ(synth.Find("plain", 1), nullptr);
    // Twelve semitones double the frequency, so 7 gives 440 * 2^(7/12), about 659.26 Hz, and -12
    // gives half of 440. The order is that of "steps", not of pitch.
    const float expected[] = {440.0f, 880.0f, 659.26f, 220.0f};
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const AudioClip& clip = *synth.Find("rise", step);
        // The window ends at 0.9 s, before the noise that starts at 1 s, which would add crossings
        // of its own.
        EXPECT_NEAR(Pitch(clip, 0.1f, 0.9f), expected[step], 4.0f);
        EXPECT_EQ(clip.samples().size(), synth.Find("rise")->samples().size());
    }
    // The suffix is the index in "steps", not the semitones: index 2 is the step of 7.
    EXPECT_EQ(synth.Find("rise", 2)->name(), "rise@2");

    // Wrong steps are one error naming the recipe, as any other bad field.
    for (const char* steps :
         {"[]", "7", "[0, \"C5\"]", "[0, 30]", "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]"}) {
        SCOPED_TRACE(steps);
        // A new capture for each bad list, so the counts of one below do not add up over the loop.
        LogCapture bad;
        SoundSynth other;
        EXPECT_FALSE(other.LoadRecipesFromText(
            OneSound(std::string(R"({"steps": )") + steps +
                     R"(, "parts": [{"type": "tone", "note": "A4", "duration": 0.1}]})"),
            "sounds.json"));
        EXPECT_EQ(bad.Count(LogLevel::Error, "sounds.json: sound \"s\": "), 1) << bad.Dump();
        EXPECT_EQ(bad.Count(LogLevel::Error, "step"), 1) << bad.Dump();
        EXPECT_EQ(other.Find("s"), nullptr);
    }
}

TEST(SoundSynth, AttackAndReleaseRampInsteadOfJumping) {
    SoundSynth synth;
    ASSERT_TRUE(synth.LoadRecipesFromText(
        OneSound(R"({"parts": [{"type": "tone", "wave": "square", "note": "A4", "duration": 0.5, "attack": 0,
                                "release": 0}]})"),
        "t.json"));
    // Even with both edges asked as zero, the first and last milliseconds stay far below full level.
    const auto& s = synth.Find("s")->samples();
    // At 8000 samples a second, 8 samples are one millisecond. A square wave without a ramp would
    // stand at full level from its first sample, which is why it is used here.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_LT(std::fabs(s[i]), 0.5f) << i;
        EXPECT_LT(std::fabs(s[s.size() - 1 - i]), 0.5f) << i;
    }
}

TEST(SoundSynth, MalformedFilesAndRecipesGiveOneErrorNamingFileAndProblem) {
    // Holds strings rather than pointers because OneSound returns a temporary, whose text would be
    // gone once the table is built.
    struct Case {
        std::string text;
        std::string problem;
    };
    // The tone at 50 s lasting 50 s ends at 100 s, so the limit of 60 is tested on the end of the
    // sound, not on one field alone.
    const Case cases[] = {
        {R"({"sounds": {"s": )", "not valid JSON"},
        {R"([1, 2])", "must be an object"},
        {R"({"sounds": []})", "\"sounds\" must be an object"},
        {OneSound(R"({"parts": []})"), "sound \"s\": \"parts\" must be a non-empty list"},
        {OneSound(R"({"parts": [{"type": "drum"}]})"), "part 1: \"type\" must be one of"},
        {OneSound(R"({"parts": [{"type": "tone", "note": "A4"}]})"), "part 1 (tone): the field \"duration\""},
        {OneSound(R"({"parts": [{"type": "tone", "note": "H4", "duration": 1}]})"), "unknown note \"H4\""},
        {OneSound(R"({"parts": [{"type": "tone", "note": "A4", "duration": -1}]})"),
         "\"duration\" must be between"},
        {OneSound(R"({"parts": [{"type": "tone", "note": "A4", "duraton": 1, "duration": 1}]})"),
         "unknown field \"duraton\""},
        {OneSound(R"({"parts": [{"type": "tone", "note": "A4", "duration": 1, "wave": "pulse"}]})"),
         "\"wave\""},
        {OneSound(R"({"parts": [{"type": "melody", "bpm": 90, "notes": [["C4"]]}]})"), "[note, beats]"},
        {OneSound(R"({"parts": [{"type": "tone", "note": "A4", "duration": 50, "at": 50}]})"),
         "longer than 60"},
        // A number too big for a double is JSON nlohmann refuses with another kind of exception.
        {OneSound(R"({"parts": [{"type": "tone", "note": "A4", "duration": 1e400}]})"), "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        SoundSynth synth;
        EXPECT_FALSE(synth.LoadRecipesFromText(c.text, "sounds.json"));
        // The three counts of one belong together: a single error that names both the file and the
        // problem, with no follow-up errors from the same mistake.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Error, "sounds.json"), 1) << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Error, c.problem), 1) << log.Dump();
        EXPECT_EQ(synth.Find("s"), nullptr);
    }
}

TEST(SoundSynth, ABadRecipeDoesNotCostTheOthers) {
    LogCapture log;
    SoundSynth synth;
    // False means that some recipe failed, not that nothing was loaded: "good" can still be found
    // afterwards.
    EXPECT_FALSE(synth.LoadRecipesFromText(R"({"sounds": {
        "bad": {"parts": [{"type": "tone"}]},
        "good": {"parts": [{"type": "tone", "note": "A4", "duration": 0.1}]}}})",
                                           "sounds.json"));
    EXPECT_EQ(log.Count(LogLevel::Error, "sound \"bad\""), 1) << log.Dump();
    EXPECT_EQ(synth.Find("bad"), nullptr);
    EXPECT_NE(synth.Find("good"), nullptr);
}

TEST(SoundSynth, AMissingFileIsOneErrorNamingIt) {
    LogCapture log;
    SoundSynth synth;
    EXPECT_FALSE(synth.LoadRecipes(Resources("/nonexistent-dir"), "sounds.json"));
    EXPECT_EQ(log.Count(LogLevel::Error, "sounds.json"), 1) << log.Dump();
}

// Built clips are kept in the cache folder and read back on the next start; a recipe that changed and a
// broken file are built again.
TEST(SoundSynth, BuiltClipsAreReadBackFromTheCacheAndABrokenOrStaleFileIsBuiltAgain) {
    // One folder shared by the four synths below, each of which sees what the earlier ones left
    // there. The cache folder is set before the load, since the load is what reads and fills it.
    const testsupport::TempDataDir cache;
    const std::string recipes =
        R"({"sampleRate": 22050, "sounds": {
            "beep": {"parts": [{"type": "tone", "note": "A5", "duration": 0.1}]},
            "boop": {"steps": [0, 5], "parts": [{"type": "tone", "note": "A3", "duration": 0.2}]}}})";
    SoundSynth first;
    first.SetCacheDir(cache.path().string());
    ASSERT_TRUE(first.LoadRecipesFromText(recipes, "test.json"));
    EXPECT_EQ(first.cachedClips(), 0);

    SoundSynth second;
    second.SetCacheDir(cache.path().string());
    ASSERT_TRUE(second.LoadRecipesFromText(recipes, "test.json"));
    // One clip for "beep" and two for the steps of "boop".
    EXPECT_EQ(second.cachedClips(), 3);
    for (const auto& [name, step] : {std::pair{"beep", 0}, {"boop", 0}, {"boop", 1}}) {
        SCOPED_TRACE(std::string(name) + " step " + std::to_string(step));
        ASSERT_NE(second.Find(name, step), nullptr);
        // Exact equality, so a clip read from the cache must match the freshly built one bit for
        // bit in value, with no rounding on the way.
        EXPECT_EQ(second.Find(name, step)->samples(), first.Find(name, step)->samples());
        EXPECT_EQ(second.Find(name, step)->sampleRate(), 22050);
    }
    EXPECT_NE(second.Find("boop", 1)->samples(), second.Find("boop", 0)->samples()) << "a file per step";

    // Every cached file broken in its own way: cut short, or holding what no sample can be.
    int broken = 0;
    // Directory order is unspecified, so which clip is cut short may vary; the checks below hold
    // for any order.
    for (const auto& entry : std::filesystem::directory_iterator(cache.path())) {
        if (broken++ == 0) {
            std::filesystem::resize_file(entry.path(), 3);
        } else {
            std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "NaNaNaNaNaNa";
        }
    }
    SoundSynth third;
    third.SetCacheDir(cache.path().string());
    ASSERT_TRUE(third.LoadRecipesFromText(recipes, "test.json"));
    EXPECT_EQ(third.cachedClips(), 0);
    EXPECT_EQ(third.Find("beep")->samples(), first.Find("beep")->samples());

    std::string changed = recipes;
    // "A5" occurs once in the text, in "beep", so "boop" keeps its recipe unchanged.
    changed.replace(changed.find("A5"), 2, "C6");
    SoundSynth fourth;
    fourth.SetCacheDir(cache.path().string());
    ASSERT_TRUE(fourth.LoadRecipesFromText(changed, "test.json"));
    // The two clips of "boop" come from files that were broken above, so this also shows that the
    // third synth wrote good ones back.
    EXPECT_EQ(fourth.cachedClips(), 2) << "only the unchanged recipe comes from the cache";
    EXPECT_NE(fourth.Find("beep")->samples(), first.Find("beep")->samples());
}

TEST(AudioClip, WavImageHasHeaderAndSamples) {
    AudioClip clip("c", 22050, {0.0f, 1.0f, -1.0f, 0.5f});
    const auto wav = clip.ToWav();
    // A header of 44 bytes, then four samples of two bytes each.
    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    // WAV numbers are little-endian. The rate field has four bytes, but 22050 is below 65536, so
    // the lower two hold it whole.
    EXPECT_EQ(wav[24] | (wav[25] << 8), 22050);
    // Joins two bytes, low one first; the cast to 16 bits brings back the sign, so 0x8001 reads as
    // -32767.
    const auto sample = [&](int i) {
        return static_cast<std::int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
    };
    EXPECT_EQ(sample(1), 32767);
    // Full scale is the same both ways, so -1.0 becomes -32767 and not the lowest 16-bit value,
    // -32768.
    EXPECT_EQ(sample(2), -32767);
    EXPECT_NEAR(clip.length(), 4.0f / 22050.0f, 1e-7f);
}

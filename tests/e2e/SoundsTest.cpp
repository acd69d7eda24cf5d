/*
 * Plays the game through its harness and checks which sounds it asks for, in what order, and how
 * loud they are together. A listener on the effects event notes every requested sound with its
 * game time, and the tests read that list, some of them clearing it just before the action they
 * are about. The round tests let the game play itself until the first stage is won. They then
 * compare the eating sounds with the chain's steps, or add the clips' samples up in memory to find
 * the loudest moment, so no audio device is listened to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundSynth.h"
#include "game/audio/AudioSO.h"
#include "tests/support/GameHarness.h"

namespace {

// Decibels become a plain factor by 10^(dB/20): -1 dB is about 0.891, where 1.0 is full scale.
const float MINUS_ONE_DBFS = std::pow(10.0f, -1.0f / 20.0f);

// A sound the round asked for, and when (game seconds).
struct Heard {
    // Points at the asset itself, not a copy, because the chain test tells the eating sounds apart
    // by their address.
    const game::AudioSO* sound;
    double at;
};

// Records every sound the game asks for from the first frame on.
class Sounds : public ::testing::Test {
  protected:
    explicit Sounds(bool autoplay = false) : game(7, autoplay), a(*game.runtime().assets()) {
        engine::GameObject& probe = game.runtime().scene().CreateObject("SoundProbe");
        // The listener is attached while the probe is inactive, and the probe is switched on only
        // once it is in place.
        probe.SetActive(false);
        app::Listen(probe, a.playSfxEvent, [this](game::AudioSO* const& sound) {
            heard.push_back({sound, game.runtime().scene().clock().Time()});
        });
        probe.SetActive(true);
    }

    std::vector<std::string> HeardNames() const {
        std::vector<std::string> out;
        for (const Heard& h : heard)
            out.push_back(h.sound->name);
        return out;
    }

    // Plays until the first stage is won and its menu has opened.
    void WinTheFirstStage() {
        // The limit is 60 seconds of game time from now. The loop runs one frame at a time, so a
        // bot that gets stuck fails the test instead of hanging it.
        const double limit = game.runtime().scene().clock().Time() + 60.0;
        while (a.gameStateSO.currentGameState != game::GameState::LevelComplete) {
            ASSERT_LT(game.runtime().scene().clock().Time(), limit)
                << "the bot did not finish the first stage";
            game.Frames(1);
        }
        game.Advance(1.0);
    }

    // Relies on every step of the chain being named "eat"; the name finds them and the address
    // says which step it was.
    std::vector<const game::AudioSO*> Eats() const {
        std::vector<const game::AudioSO*> out;
        for (const Heard& h : heard)
            if (h.sound->name == "eat") out.push_back(h.sound);
        return out;
    }

    testsupport::GameHarness game;
    app::SharedAssets& a;
    std::vector<Heard> heard;
};

class RoundSounds : public Sounds {
  protected:
    RoundSounds() : Sounds(/*autoplay=*/true) {}
};

using Names = std::vector<std::string>;

int Count(const Names& names, const char* name) {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

TEST_F(Sounds, ATapOnAButtonSoundsOnceAndATapOnNothingOrALockedLevelIsSilent) {
    game.Frames(2);
    // Whatever sounded during the start is dropped, so the list below holds this click alone.
    heard.clear();
    game.Click("StartMenu/LevelSelectButton");
    // The order counts too: the menu's sound is asked for before the tap's.
    EXPECT_EQ(HeardNames(), (Names{"menu_open", "tap"})) << "the tap with the menu it opens";
    heard.clear();
    // Makes sure the point really hits the background; otherwise the silence expected below would
    // prove nothing.
    ASSERT_EQ(game.TopmostAt({540, 1900})->name, "Background");
    game.Tap({540, 1900});   // the level select's background
    game.Click("Level 10");  // locked
    EXPECT_EQ(HeardNames(), Names{});
    game.Click("Level 1");
    EXPECT_EQ(Count(HeardNames(), "tap"), 1);
}

TEST_F(Sounds, TheGachaRevealsTheWonItemWithItsJingle) {
    a.playerPrefSO.userModel().gold = 5000;
    a.openMenuEvent.Raise(a.gachaMenuID.Value);
    game.Frames(2);
    game.Click("SpinButton");
    // Cleared after the click, so neither the click's own sound nor the first hop is in the counts
    // below.
    heard.clear();
    // The two waits bracket the reveal: still hidden after 2.7 seconds, shown by 3.0.
    game.Advance(2.7);
    EXPECT_FALSE(game.IsShown("Reveal"));
    EXPECT_EQ(Count(HeardNames(), "reveal"), 0);
    game.Advance(0.3);
    ASSERT_TRUE(game.IsShown("Reveal"));
    const Names names = HeardNames();
    EXPECT_EQ(Count(names, "reveal"), 1);
    EXPECT_EQ(Count(names, "gacha_roll"), 6) << "the hops after the first";
    EXPECT_EQ(names.back(), "reveal") << "after the last hop";
}

TEST_F(RoundSounds, EachRightFoodOfTheChainSoundsAStepHigher) {
    WinTheFirstStage();
    const std::vector<const game::AudioSO*> eats = Eats();
    ASSERT_EQ(eats.size(), a.gameStateSO.foodSequence().size()) << "one eat sound per food of the won chain";
    ASSERT_GE(eats.size(), 2u);
    for (std::size_t i = 0; i < eats.size(); ++i) {
        // Foods beyond the last step keep its sound. With four steps, foods 0 to 5 would expect
        // steps 0, 1, 2, 3, 3, 3.
        const std::size_t step = std::min(i, a.sounds.eatChain.size() - 1);
        EXPECT_EQ(eats[i], &a.sounds.eatChain[step]) << "food " << i;
        EXPECT_EQ(eats[i]->audioClip, a.data.sounds.Find("eat", static_cast<int>(step))) << "food " << i;
        ASSERT_NE(eats[i]->audioClip, nullptr);
    }
    EXPECT_EQ(eats[0]->audioClip, a.sounds.eat.audioClip) << "the chain starts on the plain eat sound";
    // Compares the sample values, so two separate clips with the same content would not pass.
    EXPECT_NE(eats[1]->audioClip->samples(), eats[0]->audioClip->samples())
        << "the second food sounds higher";
}

// What a captured run would show: every effect of a won round (the taps and menus before it, the countdown,
// the chain, the win) mixed at its time and volume, over the music at its loudest, never reaches full scale.
TEST_F(RoundSounds, AWonRoundAsHeardStaysUnderMinusOneDbfsOverTheMusic) {
    WinTheFirstStage();
    ASSERT_FALSE(heard.empty());
    const int rate = a.sounds.music.audioClip->sampleRate();
    const double start = heard.front().at;
    std::size_t length = 0;
    for (const Heard& h : heard) {
        ASSERT_NE(h.sound->audioClip, nullptr) << h.sound->name;
        // One rate for all clips lets a single index stand for the same moment in each of them.
        ASSERT_EQ(h.sound->audioClip->sampleRate(), rate);
        // The mix must reach the end of the sound that stops last, not of the one that starts
        // last. At a rate of 44100, a sound of 1000 samples asked for 0.5 s after the first ends
        // at 22050 + 1000 = 23050.
        length = std::max(length, static_cast<std::size_t>(std::lround((h.at - start) * rate)) +
                                      h.sound->audioClip->samples().size());
    }
    std::vector<float> mix(length, 0.0f);
    for (const Heard& h : heard) {
        // Rounded exactly as for the length above, so `from + i` stays inside the mix.
        const auto from = static_cast<std::size_t>(std::lround((h.at - start) * rate));
        const float volume = h.sound->volume * a.playerPrefSO.SfxVolume();
        const std::vector<float>& samples = h.sound->audioClip->samples();
        for (std::size_t i = 0; i < samples.size(); ++i)
            mix[from + i] += volume * samples[i];
    }
    // The music counts with its peak at every moment, the worst case, so its position during the
    // round does not matter.
    const float music = a.sounds.music.audioClip->Peak() * a.sounds.music.volume * a.playerPrefSO.BgmVolume();
    // Compared by absolute value, since a negative swing can be the loudest one.
    const auto loudest = std::max_element(mix.begin(), mix.end(),
                                          [](float x, float y) { return std::fabs(x) < std::fabs(y); });
    const double loudestAt = start + static_cast<double>(loudest - mix.begin()) / rate;
    // What each sound adds there, for whoever balances them.
    std::string playing;
    const auto index = static_cast<std::size_t>(loudest - mix.begin());
    for (const Heard& h : heard) {
        const auto from = static_cast<std::size_t>(std::lround((h.at - start) * rate));
        const std::vector<float>& samples = h.sound->audioClip->samples();
        // Only sounds that have started and not yet ended at the loudest sample are listed, with
        // their signed share of it.
        if (index >= from && index < from + samples.size())
            playing += " " + h.sound->name + " " +
                       std::to_string(h.sound->volume * a.playerPrefSO.SfxVolume() * samples[index - from]);
    }
    EXPECT_LE(std::fabs(*loudest) + music, MINUS_ONE_DBFS)
        << "effects " << std::fabs(*loudest) << " + music " << music << " at " << loudestAt - start
        << " s, playing:" << playing;
}

}  // namespace

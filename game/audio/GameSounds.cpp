/*
 * Gives the game's sounds their names and volumes, then binds them to synthesized clips. The
 * constructor sets the names, and Load later looks the clips up by them, so a name here must match
 * a recipe of the synth. The eat chain is not part of All; Load fills it separately from the steps
 * of the eat recipe.
 */
#include "game/audio/GameSounds.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/audio/SoundSynth.h"

namespace game {

namespace {

void Describe(AudioSO& sound, const char* name, float volume) {
    sound.name = name;
    sound.volume = volume;
}

}  // namespace

GameSounds::GameSounds() {
    // Frequent sounds sit lower so a quick run of them never drowns the music; the rare payoffs stand out.
    Describe(eat, "eat", 0.8f);
    Describe(gainPoint, "gain_point", 0.7f);
    Describe(win, "win", 1.0f);
    Describe(happy, "happy", 0.9f);
    Describe(lose, "lose", 0.9f);
    Describe(nearMiss, "near_miss", 0.8f);
    Describe(countdownTick, "countdown_tick", 0.7f);
    Describe(countdownEnd, "countdown_end", 0.9f);
    Describe(gachaRoll, "gacha_roll", 0.6f);
    Describe(menuOpen, "menu_open", 0.5f);
    Describe(menuClose, "menu_close", 0.5f);
    Describe(tap, "tap", 0.5f);
    Describe(reveal, "reveal", 0.9f);
    Describe(gift, "gift", 0.9f);
    Describe(music, "music", 0.45f);
    for (AudioSO& step : eatChain)
        Describe(step, "eat", eat.volume);
}

bool GameSounds::Load(const engine::SoundSynth& synth) {
    bool all = true;
    for (AudioSO* sound : All()) {
        sound->audioClip = synth.Find(sound->name);
        if (!sound->audioClip) {
            engine::Log::Error("Unable to find the clip of the sound: " + sound->name);
            all = false;
        }
    }
    // A recipe with fewer steps than the chain repeats its highest.
    const int steps = synth.StepCount(eat.name);
    // With 5 steps, entries 0 to 4 take their own clip and entries 5 to 7 all take step 4. With no
    // steps the clips become null, which neither logs an error here nor changes the result.
    for (std::size_t i = 0; i < eatChain.size(); ++i)
        eatChain[i].audioClip =
            steps > 0 ? synth.Find(eat.name, std::min(static_cast<int>(i), steps - 1)) : nullptr;
    return all;
}

std::array<AudioSO*, GameSounds::COUNT> GameSounds::All() {
    return {&eat,       &gainPoint, &win,       &happy, &lose,   &nearMiss, &countdownTick, &countdownEnd,
            &gachaRoll, &menuOpen,  &menuClose, &tap,   &reveal, &gift,     &music};
}

}  // namespace game

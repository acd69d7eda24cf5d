#pragma once

#include <array>
#include <cstddef>

#include "game/audio/AudioSO.h"

namespace engine {
class SoundSynth;
}

namespace game {

/// The game's sound assets, one per synthesized recipe, at volumes balanced against each other. The scene
/// assembly owns one for the whole run and hands the addresses to the components that request sounds; it
/// neither moves nor copies.
class GameSounds {
  public:
    GameSounds();
    GameSounds(const GameSounds&) = delete;
    GameSounds& operator=(const GameSounds&) = delete;

    /// Takes each asset's clip from the synth by the asset's name. A recipe the synth lacks logs one error
    /// naming it and leaves that asset without a clip, which then plays nothing. True when all were found.
    bool Load(const engine::SoundSynth& synth);

    AudioSO eat;
    AudioSO gainPoint;
    AudioSO win;
    AudioSO happy;
    AudioSO lose;
    AudioSO nearMiss;
    AudioSO countdownTick;
    AudioSO countdownEnd;
    AudioSO gachaRoll;
    AudioSO menuOpen;
    AudioSO menuClose;
    /// A button's tap.
    AudioSO tap;
    /// The gacha's won item shown.
    AudioSO reveal;
    /// The daily gift taken on the start menu.
    AudioSO gift;
    /// The background music; for PlayBgm.
    AudioSO music;

    static constexpr std::size_t COUNT = 15;
    std::array<AudioSO*, COUNT> All();

    /// The eat sound a step higher for each right food of a chain, named "eat" and as loud as `eat`: the
    /// first has `eat`'s own clip, and the last holds for a longer chain.
    static constexpr std::size_t EAT_CHAIN_STEPS = 8;
    std::array<AudioSO, EAT_CHAIN_STEPS> eatChain;
};

}  // namespace game

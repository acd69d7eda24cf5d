#pragma once

namespace engine {
class SoundPlayer;
}

namespace game {

class AudioSO;

/// One sound effect in play: the sound and the pooled player it plays on.
struct AudioData {
    AudioData(AudioSO* audioSO, engine::SoundPlayer* audioSource)
        : audioSO(audioSO), audioSource(audioSource), isPlayingSecondHalf(false) {}

    AudioSO* audioSO;
    engine::SoundPlayer* audioSource;
    /// True once the player has moved on to the looping second clip, whose volume then applies.
    bool isPlayingSecondHalf;
};

}  // namespace game

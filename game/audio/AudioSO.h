#pragma once

#include <string>

namespace engine {
class AudioClip;
}

namespace game {

/// A sound as the game asks for it: a clip at its own volume and, optionally, a second clip that loops
/// without end once the first has played. Shared by reference for the whole run; the clips belong to the
/// sound synth and must outlive the asset.
class AudioSO {
  public:
    const engine::AudioClip* audioClip = nullptr;
    /// 0 to 1, multiplied by the player's effect or music volume.
    float volume = 1.0f;
    const engine::AudioClip* secondHalfLoopingClip = nullptr;
    float secondHalfLoopingClipVolume = 1.0f;

    /// The asset's name. Two-part sounds are registered under it while they loop, so it must be unique
    /// among them.
    std::string name;

    bool HasSecondHalfLoopingClip() const { return secondHalfLoopingClip != nullptr; }
};

}  // namespace game

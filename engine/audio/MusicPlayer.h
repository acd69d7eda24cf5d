#pragma once

#include "engine/audio/SoundPlayer.h"

namespace engine {

/// The background music: a sound player on the mixer channel kept for music, looping by default, with a mute
/// switch that silences the track without losing its volume or its place.
class MusicPlayer : public SoundPlayer {
  public:
    explicit MusicPlayer(AudioDevice& device) : SoundPlayer(device) { SetLoop(true); }

    bool muted() const { return muted_; }
    void SetMuted(bool muted);

  protected:
    float OutputVolume() const override { return muted_ ? 0.0f : volume(); }
    bool UsesMusicChannel() const override { return true; }

  private:
    bool muted_ = false;
};

}  // namespace engine

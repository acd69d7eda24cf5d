#pragma once

#include <chrono>

#include "engine/Component.h"
#include "engine/audio/AudioDevice.h"

namespace engine {

class AudioClip;

/// A sound source on a scene object: one clip, a volume (0..1) and a loop flag, played on one mixer channel.
/// Deactivating the object stops the sound, so a player returned to a pool falls silent. Without a sound
/// device the player keeps time by the clock, so IsPlaying answers as if the sound were heard.
class SoundPlayer : public Component {
  public:
    explicit SoundPlayer(AudioDevice& device) : device_(device) {}
    ~SoundPlayer() override;

    const AudioClip* clip() const { return clip_; }
    /// Changing the clip stops the current sound. The clip must outlive its use here.
    void SetClip(const AudioClip* clip);

    float volume() const { return volume_; }
    /// Clamped to 0..1; applies at once to a sound that is playing.
    void SetVolume(float volume);

    bool loop() const { return loop_; }
    /// Takes effect at the next Play.
    void SetLoop(bool loop) { loop_ = loop; }

    /// Plays the clip from its start, replacing what this player was playing. Ignored without a clip, and
    /// refused with a warning while the object is inactive.
    void Play();
    void Stop();
    bool IsPlaying() const;
    /// Length of the clip in seconds, 0 without a clip.
    float ClipLength() const;
    /// The mixer voice of the last Play, for diagnostics and tests.
    AudioVoice voice() const { return voice_; }

  protected:
    void OnDisable() override { Stop(); }
    /// The volume the mixer gets.
    virtual float OutputVolume() const { return volume_; }
    virtual bool UsesMusicChannel() const { return false; }
    void ApplyVolume();

  private:
    AudioDevice& device_;
    const AudioClip* clip_ = nullptr;
    float volume_ = 1.0f;
    bool loop_ = false;
    AudioVoice voice_;
    // Silent device: the time the sound would be heard until.
    bool silentPlaying_ = false;
    bool silentLoop_ = false;
    std::chrono::steady_clock::time_point silentEnd_{};
};

}  // namespace engine

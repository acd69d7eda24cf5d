#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

struct AudioDeviceSettings {
    /// False: silent on purpose (headless runs); no device is opened and nothing is logged.
    bool enabled = true;
    int frequency = 44100;
    /// Samples per mixing buffer: smaller is snappier, larger survives a slow frame.
    int chunkSize = 1024;
    /// Mixer channels: the first is kept for the music, the others are shared by the effects.
    int channelCount = 128;
};

/// One sound started on the mixer. It goes stale once its channel has been given to another sound, so a
/// player never mistakes someone else's sound for its own.
struct AudioVoice {
    int channel = -1;
    std::uint64_t token = 0;
};

/// The sound output: the SDL_mixer device and its channels. When no device can be opened the game still runs:
/// one warning is logged and every call becomes a silent no-op (`isOpen()` is false).
/// Must outlive every player that uses it.
class AudioDevice {
  public:
    explicit AudioDevice(const AudioDeviceSettings& settings = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool isOpen() const;
    /// For a process about to end: every sound stops and the device pauses, and closing it is left to the
    /// system as the process ends. Closing it here waits for the sound thread to finish the buffers it is on
    /// (65 ms of a program's exit with SDL's silent driver at 1024 samples). Later calls are silent no-ops.
    void LeaveToTheSystemAtExit();
    /// Converts a clip to the mixer's format now, so the first play of it does no work. False when silent.
    bool Prepare(const AudioClip& clip);

    /// Starts `clip` from its beginning at `volume` (0..1), looping without end when `loop`. `music` uses the
    /// channel kept for the music; effects take a free channel, or the one playing the oldest sound when all
    /// are busy. Returns a voice with channel -1 when silent.
    AudioVoice Play(const AudioClip& clip, float volume, bool loop, bool music);
    /// Stops the voice with a short fade (no click). A stale voice is left alone.
    void Stop(AudioVoice voice);
    bool IsPlaying(AudioVoice voice) const;
    void SetVolume(AudioVoice voice, float volume);
    /// The volume the mixer applies to the voice (0..1, in the mixer's steps); 0 for a stale voice.
    float GetVolume(AudioVoice voice) const;

    /// Holds every sound, music included, where it is (the game went into the background), or lets them go
    /// on from there. A sound started while held waits too.
    void SetPaused(bool paused);
    bool paused() const;

    /// Channels now playing a sound, fading ones included.
    int playingChannelCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

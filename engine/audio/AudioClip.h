#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// A sound made in memory: mono samples in [-1, 1] at a sample rate. Immutable once built; the audio device
/// converts it to the mixer's format the first time it is prepared or played.
class AudioClip {
  public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    /// Length in seconds.
    float length() const;
    /// Largest absolute sample value.
    float Peak() const;
    /// Unique per built clip, never 0; the device caches its converted copy under it.
    std::uint32_t id() const { return id_; }

    /// The clip as a 16-bit mono RIFF/WAVE file image.
    std::vector<std::uint8_t> ToWav() const;
    /// Writes ToWav() to `path`; false (with an error log) when the file cannot be written.
    bool WriteWav(const std::string& path) const;

  private:
    std::string name_;
    int sampleRate_;
    std::vector<float> samples_;
    std::uint32_t id_;
};

}  // namespace engine

/*
 * Holds a sound as float samples and turns it into a WAV image in memory, writing header and
 * samples in order through one advancing pointer; saving to disk writes that same image.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

#include "engine/Log.h"

namespace engine {

namespace {

// Atomic, so clips built on different threads get different ids.
std::atomic<std::uint32_t> nextClipId{1};

// Little-endian writes into a buffer sized up front.
struct WavWriter {
    std::uint8_t* at;
    void U16(std::uint16_t v) {
        *at++ = static_cast<std::uint8_t>(v & 0xff);
        *at++ = static_cast<std::uint8_t>(v >> 8);
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            *at++ = static_cast<std::uint8_t>((v >> (8 * i)) & 0xff);
    }
    void Tag(const char* tag) {
        for (int i = 0; i < 4; ++i)
            *at++ = static_cast<std::uint8_t>(tag[i]);
    }
};

}  // namespace

// The fallback rate keeps length() from dividing by zero.
AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      samples_(std::move(samples)),
      id_(nextClipId++) {}

float AudioClip::length() const {
    return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_);
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float s : samples_)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

std::vector<std::uint8_t> AudioClip::ToWav() const {
    const auto dataBytes = static_cast<std::uint32_t>(samples_.size() * 2);
    // The header takes 44 bytes and each sample 2: 100 samples give 200 data bytes, a 244-byte
    // image and a RIFF size of 236, which excludes the tag and the size field itself. A field
    // added below must be counted here.
    std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(dataBytes));
    WavWriter w{out.data()};
    w.Tag("RIFF");
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(1);  // PCM
    w.U16(1);  // mono
    w.U32(static_cast<std::uint32_t>(sampleRate_));
    w.U32(static_cast<std::uint32_t>(sampleRate_) * 2);
    w.U16(2);
    w.U16(16);
    w.Tag("data");
    w.U32(dataBytes);
    for (float s : samples_) {
        const float clamped = std::clamp(s, -1.0f, 1.0f);
        // Scaling by 32767 maps 1 to 32767 and -1 to -32767, so both ends fit 16 bits.
        w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
    }
    return out;
}

bool AudioClip::WriteWav(const std::string& path) const {
    const std::vector<std::uint8_t> bytes = ToWav();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A failed open skips the write and reaches the same error.
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        Log::Error(path + ": cannot write the sound '" + name_ + "'");
        return false;
    }
    return true;
}

}  // namespace engine

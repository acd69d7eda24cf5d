#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

using namespace engine;

// The samples the mixer plays are the clip's own, rounded to 16 bits (half away from zero, clamped) and
// copied to each output channel; a clip at another rate still plays, converted by the mixer.
TEST(AudioDevice, AClipAtTheDevicesRateIsPlayedFromItsOwnSamplesRounded) {
    AudioDevice device;  // SDL's silent driver in the tests
    ASSERT_TRUE(device.isOpen());
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    const std::vector<float> samples = {0.0f,  0.5f,  -0.5f,     1.0f,     -1.0f,    1.7f,
                                        -3.0f, 0.25f, -0.00002f, 0.00002f, 0.123456f};
    const AudioClip clip("test", frequency, samples);
    const AudioVoice voice = device.Play(clip, 1.0f, true, false);
    ASSERT_GE(voice.channel, 0);
    const Mix_Chunk* chunk = Mix_GetChunk(voice.channel);
    ASSERT_NE(chunk, nullptr);
    ASSERT_EQ(chunk->alen, samples.size() * static_cast<std::size_t>(channels) * sizeof(std::int16_t));
    std::vector<std::int16_t> played(chunk->alen / sizeof(std::int16_t));
    std::memcpy(played.data(), chunk->abuf, chunk->alen);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto expected =
            static_cast<std::int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, samples[i])) * 32767.0f));
        for (int c = 0; c < channels; ++c)
            EXPECT_EQ(played[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)], expected)
                << "sample " << i << ", channel " << c;
    }

    const AudioClip slower("slower", frequency / 2, std::vector<float>(1000, 0.5f));
    const AudioVoice other = device.Play(slower, 1.0f, true, false);
    ASSERT_GE(other.channel, 0);
    const Mix_Chunk* converted = Mix_GetChunk(other.channel);
    ASSERT_NE(converted, nullptr);
    EXPECT_GT(converted->alen, 1000u * static_cast<unsigned>(channels) * sizeof(std::int16_t));
}

#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/QuietStderr.h"
#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

constexpr int MUSIC_CHANNEL = 0;
constexpr int STOP_FADE_MS = 12;

// Out-of-range volumes are clamped, then rounded to the mixer's steps of 0 to 128: 0.5 becomes 64
// and 0.3 becomes 38.
int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

struct AudioDevice::Impl {
    bool open = false;
    bool paused = false;
    bool subsystemStarted = false;
    bool leftToTheSystem = false;
    std::vector<std::uint64_t> channelTokens;  // token of the sound each channel plays, 0 when none of ours
    std::uint64_t nextToken = 1;
    std::unordered_map<std::uint32_t, Mix_Chunk*> chunks;
    std::unordered_map<Mix_Chunk*, std::vector<std::int16_t>> rawSamples;  // of the chunks handed as they are

    bool Owns(AudioVoice voice) const {
        return open && voice.channel >= 0 && voice.channel < static_cast<int>(channelTokens.size()) &&
               voice.token != 0 && channelTokens[static_cast<std::size_t>(voice.channel)] == voice.token;
    }

    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        if (auto it = chunks.find(clip.id()); it != chunks.end()) return it->second;
        if (Mix_Chunk* chunk = HandedAsItIs(clip)) {
            chunks.emplace(clip.id(), chunk);
            return chunk;
        }
        const std::vector<std::uint8_t> wav = clip.ToWav();
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            Log::Error("audio: the sound '" + clip.name() + "' cannot be converted: " + SDL_GetError());
            return nullptr;
        }
        chunks.emplace(clip.id(), chunk);
        return chunk;
    }

    // Where the device plays 16-bit samples at the clip's own rate (as it does everywhere the game opens
    // it), the clip's samples go to the mixer as they are, rounded to 16 bits as the clip's file image rounds
    // them and copied once per output channel, without the file image, its reading and the mixer's
    // conversion pass (the music's was a tenth of the start). That pass went through floats and truncated on
    // the way back, so the samples it made were up to one step of 16 bits nearer zero than these.
    Mix_Chunk* HandedAsItIs(const AudioClip& clip) {
        int frequency = 0;
        Uint16 format = 0;
        int outChannels = 0;
        if (Mix_QuerySpec(&frequency, &format, &outChannels) == 0 || frequency != clip.sampleRate() ||
            format != AUDIO_S16SYS || outChannels < 1 || clip.samples().empty())
            return nullptr;
        std::vector<std::int16_t> frames(clip.samples().size() * static_cast<std::size_t>(outChannels));
        std::int16_t* out = frames.data();
        for (float sample : clip.samples()) {
            // As std::lround, without its cost: half away from zero (exact in double for a float).
            const double v = static_cast<double>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
            const auto rounded =
                static_cast<std::int16_t>(v >= 0.0 ? static_cast<int>(v + 0.5) : -static_cast<int>(-v + 0.5));
            for (int c = 0; c < outChannels; ++c)
                *out++ = rounded;
        }
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(frames.data()),
                                             static_cast<Uint32>(frames.size() * sizeof(std::int16_t)));
        if (!chunk) return nullptr;
        rawSamples.emplace(chunk, std::move(frames));  // the chunk plays from these; freed with it
        return chunk;
    }

    int PickEffectChannel() const {
        const int count = static_cast<int>(channelTokens.size());
        int oldest = -1;
        for (int ch = MUSIC_CHANNEL + 1; ch < count; ++ch) {
            if (!Mix_Playing(ch)) return ch;
            // With no channel free, the lowest token marks the sound started longest ago: tokens
            // 7, 4 and 9 on channels 1 to 3 give channel 2. A stopped sound still fading has token
            // 0 and is replaced first.
            if (oldest < 0 ||
                channelTokens[static_cast<std::size_t>(ch)] < channelTokens[static_cast<std::size_t>(oldest)])
                oldest = ch;
        }
        return oldest;
    }
};

AudioDevice::AudioDevice(const AudioDeviceSettings& settings) : impl_(std::make_unique<Impl>()) {
    if (!settings.enabled) return;
    std::string failure;
    {
        // Without a sound card the sound system prints pages of its own diagnostics; one line of ours
        // follows instead.
        const QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
        } else if (Mix_OpenAudio(settings.frequency, MIX_DEFAULT_FORMAT, 2, settings.chunkSize) != 0) {
            failure = Mix_GetError();
            // Undone here because the destructor quits the subsystem only when `subsystemStarted`
            // is set.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!failure.empty()) {
        Log::Warning("audio: no sound device could be opened (" + failure + "); the game runs without sound");
        return;
    }
    impl_->subsystemStarted = true;
    // At least two channels, so that one is left for effects beside the music.
    const int channels = Mix_AllocateChannels(std::max(2, settings.channelCount));
    Mix_ReserveChannels(1);  // the music's channel is never handed to an effect
    impl_->channelTokens.assign(static_cast<std::size_t>(channels), 0);
    impl_->open = true;
    int frequency = 0;
    Uint16 format = 0;
    int outChannels = 0;
    Mix_QuerySpec(&frequency, &format, &outChannels);
    Log::Debug("audio: " + std::to_string(frequency) + " Hz, " + std::to_string(outChannels) +
               " channels out, " + std::to_string(channels) + " mixer channels on '" +
               (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + "'");
}

AudioDevice::~AudioDevice() {
    if (impl_->leftToTheSystem) return;
    if (impl_->open) {
        Mix_HaltChannel(-1);
        for (auto& [id, chunk] : impl_->chunks)
            Mix_FreeChunk(chunk);
        impl_->chunks.clear();
        impl_->rawSamples.clear();
        Mix_CloseAudio();
    }
    if (impl_->subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::LeaveToTheSystemAtExit() {
    if (!impl_->open) return;
    Mix_HaltChannel(-1);
    Mix_Pause(-1);
    SDL_PauseAudio(1);  // the mixer no longer runs; the paused thread only waits
    impl_->open = false;
    impl_->leftToTheSystem = true;
}

bool AudioDevice::isOpen() const {
    return impl_->open;
}

bool AudioDevice::Prepare(const AudioClip& clip) {
    return impl_->open && impl_->ChunkFor(clip) != nullptr;
}

AudioVoice AudioDevice::Play(const AudioClip& clip, float volume, bool loop, bool music) {
    if (!impl_->open) return {};
    Mix_Chunk* chunk = impl_->ChunkFor(clip);
    if (!chunk) return {};
    const int channel = music ? MUSIC_CHANNEL : impl_->PickEffectChannel();
    if (channel < 0) return {};
    Mix_Volume(channel, MixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Log::Warning("audio: the sound '" + clip.name() + "' cannot be played: " + Mix_GetError());
        impl_->channelTokens[static_cast<std::size_t>(channel)] = 0;
        return {};
    }
    if (impl_->paused) Mix_Pause(channel);
    const std::uint64_t token = impl_->nextToken++;
    impl_->channelTokens[static_cast<std::size_t>(channel)] = token;
    return {channel, token};
}

void AudioDevice::Stop(AudioVoice voice) {
    if (!impl_->Owns(voice)) return;
    // The voice counts as stopped at once, while the short fade avoids the click of an abrupt cut.
    impl_->channelTokens[static_cast<std::size_t>(voice.channel)] = 0;
    if (Mix_Playing(voice.channel)) Mix_FadeOutChannel(voice.channel, STOP_FADE_MS);
}

bool AudioDevice::IsPlaying(AudioVoice voice) const {
    // A sound that ends by itself keeps its token, so the channel must be asked too.
    return impl_->Owns(voice) && Mix_Playing(voice.channel);
}

void AudioDevice::SetVolume(AudioVoice voice, float volume) {
    if (impl_->Owns(voice)) Mix_Volume(voice.channel, MixerVolume(volume));
}

float AudioDevice::GetVolume(AudioVoice voice) const {
    if (!impl_->Owns(voice)) return 0.0f;
    // A volume of -1 only queries. The result is the rounded step: after setting 0.3 it is 38 /
    // 128, about 0.297.
    return static_cast<float>(Mix_Volume(voice.channel, -1)) / static_cast<float>(MIX_MAX_VOLUME);
}

void AudioDevice::SetPaused(bool paused) {
    impl_->paused = paused;
    if (!impl_->open) return;
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

bool AudioDevice::paused() const {
    return impl_->paused;
}

int AudioDevice::playingChannelCount() const {
    // Channel -1 counts all playing channels, including music and sounds still fading out after
    // Stop.
    return impl_->open ? Mix_Playing(-1) : 0;
}

}  // namespace engine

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

int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

struct AudioDevice::Impl {
    bool open = false;
    bool subsystemStarted = false;
    bool leftToTheSystem = false;
    std::vector<std::uint64_t> channelTokens;  // token of the sound each channel plays, 0 when none of ours
    std::uint64_t nextToken = 1;
    std::unordered_map<std::uint32_t, Mix_Chunk*> chunks;

    bool Owns(AudioVoice voice) const {
        return open && voice.channel >= 0 && voice.channel < static_cast<int>(channelTokens.size()) &&
               voice.token != 0 && channelTokens[static_cast<std::size_t>(voice.channel)] == voice.token;
    }

    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        if (auto it = chunks.find(clip.id()); it != chunks.end()) return it->second;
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

    int PickEffectChannel() const {
        const int count = static_cast<int>(channelTokens.size());
        int oldest = -1;
        for (int ch = MUSIC_CHANNEL + 1; ch < count; ++ch) {
            if (!Mix_Playing(ch)) return ch;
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
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!failure.empty()) {
        Log::Warning("audio: no sound device could be opened (" + failure + "); the game runs without sound");
        return;
    }
    impl_->subsystemStarted = true;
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
    const std::uint64_t token = impl_->nextToken++;
    impl_->channelTokens[static_cast<std::size_t>(channel)] = token;
    return {channel, token};
}

void AudioDevice::Stop(AudioVoice voice) {
    if (!impl_->Owns(voice)) return;
    impl_->channelTokens[static_cast<std::size_t>(voice.channel)] = 0;
    if (Mix_Playing(voice.channel)) Mix_FadeOutChannel(voice.channel, STOP_FADE_MS);
}

bool AudioDevice::IsPlaying(AudioVoice voice) const {
    return impl_->Owns(voice) && Mix_Playing(voice.channel);
}

void AudioDevice::SetVolume(AudioVoice voice, float volume) {
    if (impl_->Owns(voice)) Mix_Volume(voice.channel, MixerVolume(volume));
}

float AudioDevice::GetVolume(AudioVoice voice) const {
    if (!impl_->Owns(voice)) return 0.0f;
    return static_cast<float>(Mix_Volume(voice.channel, -1)) / static_cast<float>(MIX_MAX_VOLUME);
}

int AudioDevice::playingChannelCount() const {
    return impl_->open ? Mix_Playing(-1) : 0;
}

}  // namespace engine

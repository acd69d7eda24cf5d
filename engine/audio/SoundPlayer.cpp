/*
 * Plays one clip at a time through a voice handle that the device checks for staleness. Play drops
 * the old voice before asking for a new one, and volume changes go through OutputVolume, so a
 * subclass can alter what the mixer hears. With no open device, a deadline on the steady clock
 * stands in for the voice.
 */
#include "engine/audio/SoundPlayer.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

namespace engine {

SoundPlayer::~SoundPlayer() {
    device_.Stop(voice_);
}

void SoundPlayer::SetClip(const AudioClip* clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = clip;
}

void SoundPlayer::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void SoundPlayer::ApplyVolume() {
    device_.SetVolume(voice_, OutputVolume());
}

void SoundPlayer::Play() {
    if (!clip_) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("audio: cannot play '" + clip_->name() + "' on the inactive object '" +
                     gameObject().name + "'");
        return;
    }
    Stop();
    if (device_.isOpen()) {
        voice_ = device_.Play(*clip_, OutputVolume(), loop_, UsesMusicChannel());
        return;
    }
    silentPlaying_ = true;
    // The loop flag is copied so that a later SetLoop waits for the next Play, as it does for a
    // mixer voice.
    silentLoop_ = loop_;
    silentEnd_ =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(clip_->length()));
}

void SoundPlayer::Stop() {
    device_.Stop(voice_);
    voice_ = {};
    silentPlaying_ = false;
}

bool SoundPlayer::IsPlaying() const {
    if (device_.isOpen()) return device_.IsPlaying(voice_);
    return silentPlaying_ && (silentLoop_ || std::chrono::steady_clock::now() < silentEnd_);
}

float SoundPlayer::ClipLength() const {
    return clip_ ? clip_->length() : 0.0f;
}

}  // namespace engine

/*
 * Plays music on one fixed player and effects on pooled ones. PlaySfx takes a player, records it
 * under its object's id and starts DoPlaySfx, which waits out the first clip and then either
 * releases the player or switches it to the looping clip. Two-part sounds are also registered by
 * name so that StopSfx can find them. The maps must stay in step with the pool: Release and Forget
 * remove a player's record before it goes back or is used again.
 */
#include "game/audio/AudioManager.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SoundPlayer.h"
#include "game/audio/AudioSO.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

engine::SoundPlayer& AudioManager::CreateSfxAudioSourceTemplate(engine::GameObject& parent,
                                                                engine::AudioDevice& device) {
    engine::GameObject& t = parent.scene().CreateTemplate(
        "SfxAudioSource",
        [&device](engine::GameObject& root) { root.AddComponent<engine::SoundPlayer>(device); }, &parent);
    return *t.GetComponent<engine::SoundPlayer>();
}

void AudioManager::Init() {
    UpdateBgmVolume();
    UpdateSfxVolume();

    // The players are gathered from sfxAudioDatas because sfxRoutines_ has no entry for a sound
    // already in its looping part. The routines are stopped before the players go back, so none of
    // them can act on a player that is in the pool.
    std::vector<engine::SoundPlayer*> stillOut;
    stillOut.reserve(sfxAudioDatas.size());
    for (const auto& [id, data] : sfxAudioDatas)
        stillOut.push_back(data.audioSource);
    for (const auto& [id, handle] : sfxRoutines_)
        StopRoutine(handle);
    for (engine::SoundPlayer* player : stillOut)
        dynamicPoolSO->ReturnObjectToPool(*player);
    sfxAudioDatas.clear();
    loopAudioSources.clear();
    loopCoroutines.clear();
    sfxRoutines_.clear();

    sfxAudioSourceTemplate->gameObject().SetActive(false);
}

void AudioManager::PlaySfx(AudioSO* audioSO) {
    if (!audioSO) {
        engine::Log::Error("Unable to play sound effect: no sound given");
        return;
    }
    if (!audioSO->audioClip) {
        engine::Log::Error("Unable to play sound effect without clip: " + audioSO->name);
        return;
    }
    // The players are children of this object and the routines belong to it: neither works while it is off.
    if (!isActiveAndEnabled()) {
        engine::Log::Warning("Unable to play sound effect while the audio manager is inactive: " +
                             audioSO->name);
        return;
    }
    const bool twoPart = audioSO->HasSecondHalfLoopingClip();
    // The registry holds one instance per name, so a new one replaces the old instead of orphaning it.
    if (twoPart && (loopAudioSources.count(audioSO->name) || loopCoroutines.count(audioSO->name)))
        StopSfx(audioSO);

    engine::SoundPlayer& player =
        dynamicPoolSO->GetObjectFromPool(*sfxAudioSourceTemplate, &gameObject().transform(), SFX_POOL_LIMIT);
    const std::uint32_t id = player.gameObject().GetInstanceID();
    // Does nothing for a player without a record. At the pool limit the player may still carry an
    // earlier sound, whose record has to go before the new one is stored under the same id.
    Forget(id);
    // Stored before the routine starts, because DoPlaySfx looks the record up to mark the second
    // half and Release erases it.
    dataNodes_.Put(sfxAudioDatas, id, AudioData(audioSO, &player));

    const engine::RoutineHandle handle = StartRoutine(DoPlaySfx(player, *audioSO));
    if (handle) routineNodes_.Put(sfxRoutines_, id, handle);

    if (twoPart) {
        loopAudioSources[audioSO->name] = &player;
        loopCoroutines[audioSO->name] = handle;
    }
}

engine::Routine AudioManager::DoPlaySfx(engine::SoundPlayer& audioSource, AudioSO& audioSO) {
    audioSource.SetClip(audioSO.audioClip);
    audioSource.SetLoop(false);
    audioSource.SetVolume(audioSO.volume * playerPrefSO->SfxVolume());
    audioSource.Play();

    // The length is that of the clip set above, so the wait covers the first part only.
    co_await engine::WaitSeconds(audioSource.ClipLength());

    if (!audioSO.HasSecondHalfLoopingClip()) {
        Release(audioSource);
        co_return;
    }
    audioSource.SetClip(audioSO.secondHalfLoopingClip);
    audioSource.SetLoop(true);
    audioSource.SetVolume(audioSO.secondHalfLoopingClipVolume * playerPrefSO->SfxVolume());
    audioSource.Play();
    const std::uint32_t id = audioSource.gameObject().GetInstanceID();
    if (auto it = sfxAudioDatas.find(id); it != sfxAudioDatas.end()) it->second.isPlayingSecondHalf = true;
    // The routine ends here but the sound goes on looping, so only the routine's entry is dropped.
    // The record in sfxAudioDatas stays and keeps the volume updates working until the player is
    // released or reused.
    routineNodes_.Erase(sfxRoutines_, id);
}

void AudioManager::StopSfx(AudioSO* audioSO) {
    if (!audioSO) return;
    // The routine is stopped first: if the sound is still in its first part, the pending wait
    // would otherwise end later and start the loop on a player already given back.
    if (auto it = loopCoroutines.find(audioSO->name); it != loopCoroutines.end()) {
        StopRoutine(it->second);
        loopCoroutines.erase(it);
    }
    if (auto it = loopAudioSources.find(audioSO->name); it != loopAudioSources.end()) {
        engine::SoundPlayer* player = it->second;
        loopAudioSources.erase(it);
        player->Stop();
        Release(*player);
    }
}

// DoPlaySfx calls this from inside its own routine, so the handle is erased here without being
// stopped. Callers outside the routine must stop it themselves beforehand, as StopSfx does.
void AudioManager::Release(engine::SoundPlayer& audioSource) {
    const std::uint32_t id = audioSource.gameObject().GetInstanceID();
    routineNodes_.Erase(sfxRoutines_, id);
    dataNodes_.Erase(sfxAudioDatas, id);
    dynamicPoolSO->ReturnObjectToPool(audioSource);
}

void AudioManager::Forget(std::uint32_t playerID) {
    const auto it = sfxAudioDatas.find(playerID);
    if (it == sfxAudioDatas.end()) return;
    if (auto routine = sfxRoutines_.find(playerID); routine != sfxRoutines_.end()) {
        StopRoutine(routine->second);
        routineNodes_.Erase(sfxRoutines_, routine);
    }
    // The name belongs to the sound asset and not to the record, so erasing entries does not
    // invalidate this reference.
    const std::string& name = it->second.audioSO->name;
    // The player is compared as well as the name, so a registration held by a different player
    // under the same name is left in place.
    if (auto loop = loopAudioSources.find(name);
        loop != loopAudioSources.end() && loop->second == it->second.audioSource) {
        loopAudioSources.erase(loop);
        loopCoroutines.erase(name);
    }
    // Erased last, since the lookups above still read the record through this iterator.
    dataNodes_.Erase(sfxAudioDatas, it);
}

void AudioManager::PlayBgm(AudioSO* audioSO) {
    if (!audioSO) {
        engine::Log::Error("Unable to play music: no sound given");
        return;
    }
    if (!audioSO->audioClip) {
        engine::Log::Error("Unable to play music without clip: " + audioSO->name);
        return;
    }
    // Both conditions count: the same track starts again if it has stopped, and a different track
    // replaces one that is playing.
    if (bgmAudioSource->IsPlaying() && currentBgm == audioSO) return;
    // Set before UpdateBgmVolume, which reads the track's own volume from it.
    currentBgm = audioSO;
    bgmAudioSource->SetClip(audioSO->audioClip);
    UpdateBgmVolume();
    bgmAudioSource->Play();
}

void AudioManager::UpdateSfxVolume() {
    const float sfxVolume = playerPrefSO->SfxVolume();
    for (auto& [id, data] : sfxAudioDatas) {
        // The two clips have separate volumes, so the part now playing decides which applies: 0.8
        // at a player setting of 0.5 gives 0.4.
        const float own =
            data.isPlayingSecondHalf ? data.audioSO->secondHalfLoopingClipVolume : data.audioSO->volume;
        data.audioSource->SetVolume(own * sfxVolume);
    }
}

void AudioManager::UpdateBgmVolume() {
    // Before the first PlayBgm there is no track, so the call from Init changes nothing.
    if (currentBgm) bgmAudioSource->SetVolume(currentBgm->volume * playerPrefSO->BgmVolume());
}

}  // namespace game

#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/NodeStock.h"
#include "engine/Routine.h"
#include "game/audio/AudioData.h"

namespace engine {
class AudioDevice;
class MusicPlayer;
class SoundPlayer;
}  // namespace engine

namespace game {

class AudioSO;
class DynamicPoolSO;
class PlayerPrefSO;

/// Plays every sound of the game: one music track on `bgmAudioSource`, and any number of overlapping effects,
/// each on a player taken from the pool and given back when it ends. Volumes are the sound's own volume times
/// the player's effect or music volume. Its operations are responses bound to channels; nobody calls it
/// directly. Init must run before the first sound is requested.
class AudioManager : public engine::Component {
  public:
    /// The effects' players are copies of `sfxTemplate` and become children of this component's object.
    AudioManager(DynamicPoolSO& pool, PlayerPrefSO& playerPref, engine::MusicPlayer& bgm,
                 engine::SoundPlayer& sfxTemplate)
        : dynamicPoolSO(&pool),
          playerPrefSO(&playerPref),
          bgmAudioSource(&bgm),
          sfxAudioSourceTemplate(&sfxTemplate) {}

    /// A hidden template under `parent` whose copies carry one SoundPlayer on `device`: what
    /// sfxAudioSourceTemplate expects.
    static engine::SoundPlayer& CreateSfxAudioSourceTemplate(engine::GameObject& parent,
                                                             engine::AudioDevice& device);

    /// Most effects alive at once; beyond it the pool hands out the one playing longest.
    static constexpr int SFX_POOL_LIMIT = 100;

    // Given when it is made.
    DynamicPoolSO* dynamicPoolSO;
    PlayerPrefSO* playerPrefSO;
    engine::MusicPlayer* bgmAudioSource;
    engine::SoundPlayer* sfxAudioSourceTemplate;

    /// Applies the stored volumes and starts with no effect in play. Effects still playing from an earlier
    /// run of it go back to the pool first.
    void Init();
    /// Plays the sound on a pooled player. A sound with a second part loops it until StopSfx; playing such a
    /// sound again while it is still registered stops the earlier one first. A sound without a clip logs an
    /// error and plays nothing.
    void PlaySfx(AudioSO* audioSO);
    /// Stops a two-part sound, in either part, and gives its player back. Nothing for a one-part sound.
    void StopSfx(AudioSO* audioSO);
    /// Starts a track from its beginning, unless it is the track already playing.
    void PlayBgm(AudioSO* audioSO);
    /// Applies the profile's effect volume to every effect in play, at once.
    void UpdateSfxVolume();
    /// Applies the profile's music volume to the current track.
    void UpdateBgmVolume();

    AudioSO* currentBgm = nullptr;
    /// Keyed by the player object's identity; a record lives exactly as long as its player is out of the
    /// pool.
    std::unordered_map<std::uint32_t, AudioData> sfxAudioDatas;
    /// The players and routines of two-part sounds, by sound name.
    std::unordered_map<std::string, engine::SoundPlayer*> loopAudioSources;
    std::unordered_map<std::string, engine::RoutineHandle> loopCoroutines;

  private:
    engine::Routine DoPlaySfx(engine::SoundPlayer& audioSource, AudioSO& audioSO);
    /// Gives a player back and forgets what it played.
    void Release(engine::SoundPlayer& audioSource);
    /// The pool hands a player still in use out again once it is full: silence its earlier sound's routine
    /// and registration so they cannot end or stop the new one.
    void Forget(std::uint32_t playerID);

    std::unordered_map<std::uint32_t, engine::RoutineHandle> sfxRoutines_;
    // Effects come and go all through play: their records' memory is kept for the next ones.
    engine::NodeStock<decltype(sfxAudioDatas)> dataNodes_;
    engine::NodeStock<decltype(sfxRoutines_)> routineNodes_;
};

}  // namespace game

/*
 * Plays effects and music through an audio manager in a scene ticked by hand, then checks which
 * players are out of the pool, what they play and how loud. The fixture wires the sound event to
 * the manager, so a test can ask for an effect by raising the event or by calling the manager
 * directly. Tests let time pass through Advance, so a clip's end is reached by counting frames.
 * Many checks compare the manager's own records with the pool's count of players in use. A changed
 * volume preference reaches sounds already playing once the manager is told to update.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SoundPlayer.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioSO.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/framework/AudioSOGameEventListener.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/DynamicPoolType.h"
#include "game/framework/EquipCollection.h"
#include "game/profile/PlayerPrefSO.h"
#include "tests/support/LogCapture.h"

using engine::AudioClip;
using engine::LogLevel;
using game::AudioManager;
using game::AudioSO;
using testsupport::LogCapture;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// Silence of a given length; a low sample rate keeps the clips tiny.
std::unique_ptr<AudioClip> Clip(const std::string& name, float seconds) {
    // At 1000 samples a second, 0.25 seconds gives 250 samples, all zero because the vector
    // value-initializes them.
    return std::make_unique<AudioClip>(name, 1000,
                                       std::vector<float>(static_cast<std::size_t>(seconds * 1000)));
}

// Leaving out the loop clip makes a one-part sound. The clip pointers are borrowed, so the clips
// must outlive the sound.
AudioSO Sound(std::string name, const AudioClip* clip, float volume, const AudioClip* loop = nullptr,
              float loopVolume = 1.0f) {
    AudioSO s;
    s.name = std::move(name);
    s.audioClip = clip;
    s.volume = volume;
    s.secondHalfLoopingClip = loop;
    s.secondHalfLoopingClipVolume = loopVolume;
    return s;
}

// The audio object as the scene assembly builds it: music player, effect template and manager on one object,
// effects requested through a channel. No sound device: players keep time by the clock.
class AudioManagerTest : public ::testing::Test {
  protected:
    AudioManagerTest() : device(engine::AudioDeviceSettings{.enabled = false}) {
        static std::atomic<int> counter{0};
        // Process id plus a counter gives each fixture its own directory, so tests running in
        // parallel processes or one after another don't share saved preferences. Anything left
        // there under the same name is removed before the store opens.
        dir = std::filesystem::temp_directory_path() /
              ("chompchain-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir);
        auto opened = engine::PreferenceStore::Open(dir.string());
        EXPECT_TRUE(opened.ok()) << opened.error().message;
        store = std::move(*opened);
        equips.Init();
        prefs = std::make_unique<game::PlayerPrefSO>(*store, equips);

        engine::GameObject& object = scene.CreateObject("AudioManager");
        music = &object.AddComponent<engine::MusicPlayer>(device);
        sfxTemplate = &AudioManager::CreateSfxAudioSourceTemplate(object, device);
        manager = &object.AddComponent<AudioManager>(pool, *prefs, *music, *sfxTemplate);
        auto& listener = object.AddComponent<game::AudioSOGameEventListener>(playSfxEvent);
        // Raising playSfxEvent ends up in PlaySfx through this binding. The lambda reads the
        // manager pointer when the event fires.
        listener.Response.Bind([this](AudioSO* const& sound) { manager->PlaySfx(sound); });
        scene.Start();
        manager->Init();
    }
    ~AudioManagerTest() override {
        // The preferences were built on the store, so they go first, and the store is released
        // before its directory is deleted.
        prefs.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }

    void Advance(float seconds) {
        // Adding a half rounds to the nearest frame. 0.2 seconds is 12 frames, and without the
        // half a quotient just under 12 would be cut to 11.
        for (int frames = static_cast<int>(seconds / FRAME + 0.5f); frames > 0; --frames)
            scene.Tick(FRAME);
    }
    std::size_t InUse() const {
        // The pool is looked up by the template's object. Until one exists for it the lookup gives
        // null, which counts as no players.
        const game::DynamicPoolType* p = pool.FindPool(sfxTemplate->gameObject());
        return p ? p->InUseCount() : 0;
    }
    // Counts the copies made, whether out or waiting, so a test can tell a reused player from a
    // new one.
    std::size_t Copies() const {
        const game::DynamicPoolType* p = pool.FindPool(sfxTemplate->gameObject());
        return p ? p->CopyCount() : 0;
    }
    // The players now out of the pool.
    std::vector<engine::SoundPlayer*> Players() const {
        std::vector<engine::SoundPlayer*> out;
        for (const auto& [id, data] : manager->sfxAudioDatas)
            out.push_back(data.audioSource);
        return out;
    }
    // For tests with exactly one effect out. The size check doesn't stop the function, and the
    // first record is read regardless, so there must be at least one.
    engine::SoundPlayer& OnlyPlayer() const {
        EXPECT_EQ(manager->sfxAudioDatas.size(), 1u);
        return *manager->sfxAudioDatas.begin()->second.audioSource;
    }

    engine::AudioDevice device;
    std::filesystem::path dir;
    std::unique_ptr<engine::PreferenceStore> store;
    game::EquipCollection equips;
    std::unique_ptr<game::PlayerPrefSO> prefs;
    game::DynamicPoolSO pool;
    game::AudioSOGameEvent playSfxEvent;
    // Declared after the device, pool and event its components were built with, so it is destroyed
    // before them. The three pointers below point into it and own nothing.
    engine::Scene scene;
    engine::MusicPlayer* music = nullptr;
    engine::SoundPlayer* sfxTemplate = nullptr;
    AudioManager* manager = nullptr;

    // Lengths in frames at 60 a second: short 15, intro 30, loop 60, each track 240. The waits in
    // the tests are picked to land clearly before or after these ends.
    std::unique_ptr<AudioClip> shortClip = Clip("short", 0.25f);
    std::unique_ptr<AudioClip> introClip = Clip("intro", 0.5f);
    std::unique_ptr<AudioClip> loopClip = Clip("loop", 1.0f);
    std::unique_ptr<AudioClip> trackA = Clip("trackA", 4.0f);
    std::unique_ptr<AudioClip> trackB = Clip("trackB", 4.0f);

    // Members are initialized in declaration order, so the sounds must stay below the clips whose
    // pointers they take.
    AudioSO chomp = Sound("chomp", shortClip.get(), 0.8f);
    // Plays the half-second intro at 0.6, then repeats the loop clip at 0.3. The two volumes
    // differ so a check can tell which part's volume is in use.
    AudioSO engineHum = Sound("engineHum", introClip.get(), 0.6f, loopClip.get(), 0.3f);
    AudioSO musicA = Sound("musicA", trackA.get(), 0.5f);
    AudioSO musicB = Sound("musicB", trackB.get(), 0.9f);
};

// Follows one effect from the event to its return to the pool, then raises the event again to show
// that the idle copy is taken instead of a second one being made.
TEST_F(AudioManagerTest, AnEffectPlaysOnAPooledPlayerThatGoesBackWhenItEnds) {
    prefs->SetSfxVolume(0.5f);
    playSfxEvent.Raise(&chomp);

    ASSERT_EQ(InUse(), 1u);
    engine::SoundPlayer& player = OnlyPlayer();
    EXPECT_EQ(player.gameObject().parent(), &manager->gameObject());
    EXPECT_EQ(player.clip(), shortClip.get());
    EXPECT_FALSE(player.loop());
    EXPECT_FLOAT_EQ(player.volume(), 0.8f * 0.5f) << "own volume times the profile's effect volume";
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(manager->loopAudioSources.empty()) << "a one-part sound is never registered";

    // 12 frames leave the 15-frame clip unfinished. The next 6 bring the total to 18, past its
    // end.
    Advance(0.2f);
    EXPECT_EQ(InUse(), 1u) << "still playing";
    Advance(0.1f);
    EXPECT_EQ(InUse(), 0u);
    EXPECT_TRUE(manager->sfxAudioDatas.empty());
    EXPECT_FALSE(player.gameObject().activeSelf());
    EXPECT_FALSE(player.IsPlaying());

    playSfxEvent.Raise(&chomp);
    EXPECT_EQ(Copies(), 1u) << "the returned player is used again";
    EXPECT_EQ(&OnlyPlayer(), &player);
}

// Both raises pass the same sound object, so the manager has to keep a record per playing
// instance, not per sound.
TEST_F(AudioManagerTest, TheSameEffectTwiceInOneFramePlaysTwoCopies) {
    playSfxEvent.Raise(&chomp);
    playSfxEvent.Raise(&chomp);

    const std::vector<engine::SoundPlayer*> players = Players();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_NE(players[0], players[1]);
    for (engine::SoundPlayer* p : players)
        EXPECT_TRUE(p->IsPlaying());

    Advance(0.3f);
    EXPECT_EQ(InUse(), 0u);
    EXPECT_TRUE(manager->sfxAudioDatas.empty());
}

// Follows a two-part sound through the switch between its clips. It is registered by name while it
// plays, and stopping it must clear the player, the record, the registration and the routine
// together.
TEST_F(AudioManagerTest, ATwoPartSoundLoopsItsSecondPartAtItsOwnVolumeUntilStopped) {
    manager->PlaySfx(&engineHum);
    engine::SoundPlayer& player = OnlyPlayer();
    EXPECT_EQ(manager->loopAudioSources.at("engineHum"), &player);
    EXPECT_TRUE(manager->loopCoroutines.count("engineHum"));
    EXPECT_EQ(player.clip(), introClip.get());
    EXPECT_FALSE(player.loop());
    // No effect volume has been set here, and the new profile leaves the sound at its own 0.6.
    EXPECT_FLOAT_EQ(player.volume(), 0.6f);

    // The intro lasts 30 frames. Checking at 28 and again at 32 brackets the switch with two
    // frames to spare on each side.
    Advance(28 * FRAME);
    EXPECT_EQ(player.clip(), introClip.get()) << "the first part is not over yet";
    Advance(4 * FRAME);
    EXPECT_EQ(player.clip(), loopClip.get());
    EXPECT_TRUE(player.loop());
    EXPECT_FLOAT_EQ(player.volume(), 0.3f);
    EXPECT_TRUE(manager->sfxAudioDatas.begin()->second.isPlayingSecondHalf);

    // 300 frames cover five passes of the one-second loop clip.
    Advance(5.0f);
    EXPECT_TRUE(player.IsPlaying()) << "the second part loops without end";
    EXPECT_EQ(InUse(), 1u);

    manager->StopSfx(&engineHum);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(InUse(), 0u);
    EXPECT_TRUE(manager->sfxAudioDatas.empty());
    EXPECT_TRUE(manager->loopAudioSources.empty());
    EXPECT_TRUE(manager->loopCoroutines.empty());
}

// Stops at frame 12 of the 30-frame intro, then waits 60 more. If the waiting routine survived the
// stop, it would switch this player to the loop clip in that time.
TEST_F(AudioManagerTest, StoppingATwoPartSoundInItsFirstPartKeepsTheLoopFromStarting) {
    manager->PlaySfx(&engineHum);
    engine::SoundPlayer& player = OnlyPlayer();
    Advance(0.2f);
    manager->StopSfx(&engineHum);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(InUse(), 0u);

    Advance(1.0f);
    EXPECT_EQ(player.clip(), introClip.get()) << "the second part never started";
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(InUse(), 0u);
}

// Stopping works on two-part sounds that are playing. A one-part sound, a two-part sound that
// never started and a null pointer must all leave the playing effect alone.
TEST_F(AudioManagerTest, StopSfxLeavesOnePartSoundsAndSoundsNotPlayingAlone) {
    playSfxEvent.Raise(&chomp);
    manager->StopSfx(&chomp);
    EXPECT_EQ(InUse(), 1u) << "one-part sounds play to their end";
    EXPECT_TRUE(OnlyPlayer().IsPlaying());

    manager->StopSfx(&engineHum);
    manager->StopSfx(nullptr);
    EXPECT_EQ(InUse(), 1u);
    Advance(0.3f);
    EXPECT_EQ(InUse(), 0u);
}

// A two-part sound has at most one instance, since it is registered by name. Playing it again must
// end the earlier player and its routine before the new one takes the name.
TEST_F(AudioManagerTest, PlayingATwoPartSoundAgainReplacesTheEarlierInstance) {
    manager->PlaySfx(&engineHum);
    Advance(0.3f);
    // Midway through the first part: the earlier routine must not switch the new instance to its loop early.
    manager->PlaySfx(&engineHum);
    EXPECT_EQ(InUse(), 1u);
    engine::SoundPlayer& player = OnlyPlayer();
    EXPECT_EQ(manager->loopAudioSources.at("engineHum"), &player);

    // The first instance started 18 frames ago, so after 21 more its routine would be due at frame
    // 30, while the new instance is only at 21. A further 15 frames take the new one to 36, past
    // its own intro.
    Advance(0.35f);
    EXPECT_EQ(player.clip(), introClip.get()) << "the first part restarted with the new instance";
    EXPECT_FALSE(manager->sfxAudioDatas.begin()->second.isPlayingSecondHalf);
    Advance(0.25f);
    EXPECT_EQ(player.clip(), loopClip.get());

    // Again while looping: nothing is left looping behind once it is stopped.
    manager->PlaySfx(&engineHum);
    EXPECT_EQ(InUse(), 1u);
    manager->StopSfx(&engineHum);
    EXPECT_EQ(InUse(), 0u);
    // Expects no records, and names the sound of each one that is left so a failure shows which it
    // was.
    for (const auto& [id, data] : manager->sfxAudioDatas)
        ADD_FAILURE() << "record left for " << data.audioSO->name;
}

// Uses one sound in its second part and one single-part sound together, so the update has to pick
// the right base volume for each record.
TEST_F(AudioManagerTest, MutingEffectsSilencesPlayingOnesAndUnmutingRestoresEachPartsVolume) {
    manager->PlaySfx(&engineHum);
    Advance(0.6f);  // looping now
    playSfxEvent.Raise(&chomp);
    ASSERT_EQ(InUse(), 2u);
    engine::SoundPlayer* hum = manager->loopAudioSources.at("engineHum");
    engine::SoundPlayer* bite = nullptr;
    // Records come in no promised order, so the one-part player is found as the one that isn't the
    // hum's.
    for (engine::SoundPlayer* p : Players())
        if (p != hum) bite = p;
    ASSERT_NE(bite, nullptr);

    prefs->SetSfxVolume(0.0f);
    manager->UpdateSfxVolume();
    EXPECT_FLOAT_EQ(hum->volume(), 0.0f);
    EXPECT_FLOAT_EQ(bite->volume(), 0.0f);

    // Restoring works from the sounds' own volumes, not from the players' current ones, which are
    // zero by now.
    prefs->SetSfxVolume(1.0f);
    manager->UpdateSfxVolume();
    EXPECT_FLOAT_EQ(hum->volume(), 0.3f) << "the second part's volume, not the first's";
    EXPECT_FLOAT_EQ(bite->volume(), 0.8f);

    prefs->SetSfxVolume(0.0f);
    manager->UpdateSfxVolume();
    playSfxEvent.Raise(&chomp);
    for (engine::SoundPlayer* p : Players())
        EXPECT_FLOAT_EQ(p->volume(), 0.0f) << "a new effect starts muted too";
}

// The stored preference has to be applied both when a track starts and when an update is asked
// for. With a track at 0.5 and the profile at 0.8, the player ends at 0.4.
TEST_F(AudioManagerTest, MusicVolumeIsTheTracksTimesTheProfilesAndMuteAppliesAtOnce) {
    prefs->SetBgmVolume(0.0f);
    manager->UpdateBgmVolume();
    EXPECT_FLOAT_EQ(music->volume(), 1.0f) << "no track yet: nothing to change";

    manager->PlayBgm(&musicA);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f) << "the track starts at the volume chosen before";
    EXPECT_TRUE(music->IsPlaying());

    prefs->SetBgmVolume(0.8f);
    manager->UpdateBgmVolume();
    EXPECT_FLOAT_EQ(music->volume(), 0.5f * 0.8f);
    prefs->SetBgmVolume(0.0f);
    manager->UpdateBgmVolume();
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    EXPECT_TRUE(music->IsPlaying()) << "muted, not stopped";
}

// Whether a track restarts depends on two things: that it is the current one and that the player
// is still playing. Only when both hold is the call ignored.
TEST_F(AudioManagerTest, PlayBgmKeepsTheSameTrackGoingAndSwitchesToAnotherAtOnce) {
    manager->PlayBgm(&musicA);
    EXPECT_EQ(manager->currentBgm, &musicA);
    EXPECT_EQ(music->clip(), trackA.get());
    EXPECT_TRUE(music->loop()) << "the music player's own loop setting is kept";
    // A mark a restart would overwrite with the track's volume.
    music->SetVolume(0.123f);

    manager->PlayBgm(&musicA);
    EXPECT_FLOAT_EQ(music->volume(), 0.123f) << "the same track is not restarted";
    EXPECT_TRUE(music->IsPlaying());

    manager->PlayBgm(&musicB);
    EXPECT_EQ(manager->currentBgm, &musicB);
    EXPECT_EQ(music->clip(), trackB.get());
    EXPECT_FLOAT_EQ(music->volume(), 0.9f);
    EXPECT_TRUE(music->IsPlaying());

    music->Stop();
    music->SetVolume(0.123f);
    manager->PlayBgm(&musicB);
    EXPECT_TRUE(music->IsPlaying()) << "the same track after it stopped starts again";
    EXPECT_FLOAT_EQ(music->volume(), 0.9f);
}

TEST_F(AudioManagerTest, ASoundWithoutAClipPlaysNothingAndLogsAnError) {
    manager->PlayBgm(&musicA);
    // Has a loop clip but no first clip, which must still count as having nothing to play.
    AudioSO empty = Sound("empty", nullptr, 1.0f, loopClip.get());
    LogCapture log;

    playSfxEvent.Raise(&empty);
    playSfxEvent.Raise(nullptr);
    manager->PlayBgm(&empty);
    manager->PlayBgm(nullptr);
    manager->StopSfx(&empty);

    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to play sound effect without clip: empty"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to play music without clip: empty"), 1) << log.Dump();
    // Two failed effect requests and two failed music requests make four. Stopping a sound that
    // never started logs no error.
    EXPECT_EQ(log.Count(LogLevel::Error), 4) << log.Dump();
    EXPECT_EQ(InUse(), 0u);
    EXPECT_TRUE(manager->sfxAudioDatas.empty());
    EXPECT_TRUE(manager->loopAudioSources.empty());
    EXPECT_EQ(manager->currentBgm, &musicA) << "the music goes on";
    EXPECT_EQ(music->clip(), trackA.get());
    EXPECT_TRUE(music->IsPlaying());
}

// A second Init must clear the records, the registrations and the routines, as well as return the
// players.
TEST_F(AudioManagerTest, InitAgainGivesBackEveryPlayerStillOut) {
    manager->PlaySfx(&engineHum);
    playSfxEvent.Raise(&chomp);
    ASSERT_EQ(InUse(), 2u);

    manager->Init();
    EXPECT_EQ(InUse(), 0u);
    EXPECT_TRUE(manager->sfxAudioDatas.empty());
    EXPECT_TRUE(manager->loopAudioSources.empty());
    EXPECT_TRUE(manager->loopCoroutines.empty());

    // Both players go out again at once; the earlier sounds' routines must not end them.
    AudioSO drone = Sound("drone", loopClip.get(), 1.0f);
    manager->PlaySfx(&drone);
    manager->PlaySfx(&drone);
    EXPECT_EQ(Copies(), 2u);
    // 36 frames pass the ends of both earlier sounds, the bite at 15 and the hum's intro at 30,
    // but not the 60-frame drones. A leftover routine would show up as a player returned early.
    Advance(0.6f);
    EXPECT_EQ(InUse(), 2u);
    for (engine::SoundPlayer* p : Players())
        EXPECT_EQ(p->clip(), loopClip.get());
}

// Fills the pool to its limit of 100, then asks for one more. The extra sound takes over the
// oldest player, whose old record must go too, so the records stay at 100.
TEST_F(AudioManagerTest, APlayerTakenOverAtThePoolLimitIsNotCutShortByItsEarlierSound) {
    std::unique_ptr<AudioClip> second = Clip("second", 1.0f);
    std::unique_ptr<AudioClip> longer = Clip("longer", 3.0f);
    AudioSO one = Sound("one", second.get(), 1.0f);
    AudioSO late = Sound("late", longer.get(), 1.0f);
    for (int i = 0; i < AudioManager::SFX_POOL_LIMIT; ++i)
        manager->PlaySfx(&one);
    ASSERT_EQ(Copies(), 100u);

    manager->PlaySfx(&late);
    EXPECT_EQ(Copies(), 100u) << "the oldest player is handed out again";
    EXPECT_EQ(manager->sfxAudioDatas.size(), 100u);

    // At 72 frames the 60-frame sounds are over and the 180-frame one is still playing. Another
    // 120 frames make 192, past its end as well.
    Advance(1.2f);
    ASSERT_EQ(InUse(), 1u) << "the earlier sound's end must not give back the player playing the later one";
    engine::SoundPlayer& player = OnlyPlayer();
    EXPECT_EQ(manager->sfxAudioDatas.begin()->second.audioSO, &late);
    EXPECT_EQ(player.clip(), longer.get());
    EXPECT_TRUE(player.gameObject().activeSelf());

    Advance(2.0f);
    EXPECT_EQ(InUse(), 0u);
    EXPECT_TRUE(manager->sfxAudioDatas.empty());
}

}  // namespace

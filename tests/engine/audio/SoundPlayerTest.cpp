/*
 * Plays generated tones through SoundPlayer and MusicPlayer on an AudioDevice and checks what the
 * players report against the device's channels and volumes. The fixture builds device, scene and
 * clips, and two derived fixtures rerun it with few channels or with sound disabled. Playback
 * advances in real time, so the tests either wait a fixed while to show that a sound lasts, or
 * poll until it has ended. The last test builds its own device under a driver name that cannot be
 * opened.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>

#include "engine/Scene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SoundPlayer.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using testsupport::LogCapture;

namespace {

// Makes a 440 Hz sine at 44100 samples a second, so 5 seconds is 220500 samples. The 0.3 amplitude
// stays well below full scale.
AudioClip Beep(float seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.3f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / 44100.0f);
    return AudioClip("beep", 44100, std::move(s));
}

// Polls with real waits: the dummy driver mixes in real time on its own thread.
bool Eventually(const std::function<bool()>& condition, double seconds = 3.0) {
    // The steady clock keeps the deadline right even if the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the deadline, so a condition that came true during the final sleep still
    // counts.
    return condition();
}

// For showing that something does not happen within a time; Eventually is for what must happen.
void Wait(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

class SoundPlayerTest : public ::testing::Test {
  protected:
    explicit SoundPlayerTest(AudioDeviceSettings settings = {}) : device(settings) {}

    // The first player is added before the scene starts, later ones to a scene already running, so
    // tests with several players cover both.
    SoundPlayer& NewPlayer(const char* name) {
        GameObject& object = scene.CreateObject(name);
        SoundPlayer& player = object.AddComponent<SoundPlayer>(device);
        if (!scene.started()) scene.Start();
        return player;
    }

    AudioDevice device;  // outlives the scene's players
    Scene scene;
    AudioClip shortClip = Beep(0.08f);
    AudioClip longClip = Beep(5.0f);
};

}  // namespace

TEST_F(SoundPlayerTest, TheDummyDriverOpensAndAShortSoundPlaysToItsEnd) {
    ASSERT_TRUE(device.isOpen()) << "CTest runs with SDL_AUDIODRIVER=dummy";
    SoundPlayer& player = NewPlayer("sfx");
    player.SetClip(&shortClip);
    EXPECT_FLOAT_EQ(player.ClipLength(), shortClip.length());
    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(Eventually([&] { return !player.IsPlaying(); })) << "the dummy mixer advances in real time";
    // No polling is needed here: a sound that ran out by itself leaves no fade behind, unlike one
    // that was stopped.
    EXPECT_EQ(device.playingChannelCount(), 0);
}

TEST_F(SoundPlayerTest, APausedDeviceHoldsEverySoundWhereItIsAndLetsThemPlayOnFromThere) {
    const AudioClip clip = Beep(0.3f);
    SoundPlayer& before = NewPlayer("before");
    SoundPlayer& during = NewPlayer("during");
    before.SetClip(&clip);
    during.SetClip(&clip);
    before.Play();
    device.SetPaused(true);
    during.Play();
    // Twice the clip's 0.3 seconds, so both sounds would have ended by now if the pause did not
    // hold them.
    Wait(0.6);
    EXPECT_TRUE(before.IsPlaying()) << "a held sound does not run out";
    EXPECT_TRUE(during.IsPlaying()) << "a sound started while held waits too";
    device.SetPaused(false);
    EXPECT_TRUE(Eventually([&] { return !before.IsPlaying() && !during.IsPlaying(); }))
        << "both play on to their end";
}

TEST_F(SoundPlayerTest, ALoopPlaysOnUntilStopped) {
    SoundPlayer& player = NewPlayer("sfx");
    player.SetClip(&shortClip);
    player.SetLoop(true);
    player.Play();
    // More than three lengths of the 0.08 second clip.
    Wait(0.3);
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying()) << "at once, even while the channel fades out";
    EXPECT_TRUE(Eventually([&] { return device.playingChannelCount() == 0; }));
}

TEST_F(SoundPlayerTest, PlayersAreIndependentAndPlayRestarts) {
    SoundPlayer& a = NewPlayer("a");
    SoundPlayer& b = NewPlayer("b");
    a.SetClip(&longClip);
    b.SetClip(&longClip);
    a.Play();
    b.Play();
    EXPECT_NE(a.voice().channel, b.voice().channel) << "the same clip twice overlaps on two channels";
    a.Stop();
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
    b.Play();
    EXPECT_TRUE(b.IsPlaying());
    // Two channels have to empty, the one a stopped and the one b left on restarting, before only
    // b's new sound remains.
    EXPECT_TRUE(Eventually([&] { return device.playingChannelCount() == 1; }))
        << "b's restart replaced its own sound after a short fade";
}

TEST_F(SoundPlayerTest, VolumeIsClampedAndReachesTheMixerWhilePlaying) {
    SoundPlayer& player = NewPlayer("sfx");
    player.SetClip(&longClip);
    player.SetVolume(0.5f);
    player.Play();
    EXPECT_NEAR(device.GetVolume(player.voice()), 0.5f, 0.01f);
    player.SetVolume(0.0f);
    EXPECT_EQ(device.GetVolume(player.voice()), 0.0f) << "a mute reaches a sound already playing";
    player.SetVolume(2.0f);
    EXPECT_EQ(player.volume(), 1.0f);
    EXPECT_EQ(device.GetVolume(player.voice()), 1.0f);
    player.SetVolume(-1.0f);
    EXPECT_EQ(player.volume(), 0.0f);
}

TEST_F(SoundPlayerTest, DeactivatingTheObjectStopsItAndAnInactivePlayerRefusesToPlay) {
    SoundPlayer& player = NewPlayer("sfx");
    player.SetClip(&longClip);
    player.Play();
    player.gameObject().SetActive(false);
    EXPECT_FALSE(player.IsPlaying());
    // Capturing begins after the deactivation, so the one warning counted comes from the refused
    // Play.
    LogCapture log;
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning, "inactive object 'sfx'"), 1) << log.Dump();
}

TEST_F(SoundPlayerTest, ChangingTheClipStopsTheOldSound) {
    SoundPlayer& player = NewPlayer("sfx");
    player.SetClip(&longClip);
    player.Play();
    player.SetClip(&shortClip);
    EXPECT_FALSE(player.IsPlaying());
    // A player without a clip accepts Play but stays silent, and its length reads as zero.
    player.SetClip(nullptr);
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.ClipLength(), 0.0f);
}

TEST_F(SoundPlayerTest, MusicLoopsOnItsOwnChannelAndMuteKeepsTheVolume) {
    GameObject& object = scene.CreateObject("bgm");
    MusicPlayer& music = object.AddComponent<MusicPlayer>(device);
    scene.Start();
    EXPECT_TRUE(music.loop());
    music.SetClip(&shortClip);
    music.SetVolume(0.8f);
    music.Play();
    EXPECT_EQ(music.voice().channel, 0);
    Wait(0.3);
    EXPECT_TRUE(music.IsPlaying()) << "looped past the clip's end";
    // Muting silences the channel but leaves the player's own volume alone, so unmuting can bring
    // 0.8 back.
    music.SetMuted(true);
    EXPECT_EQ(device.GetVolume(music.voice()), 0.0f);
    EXPECT_FLOAT_EQ(music.volume(), 0.8f);
    music.SetMuted(false);
    // SDL_mixer keeps volumes in whole steps from 0 to 128, so 0.8 may come back as 102/128, about
    // 0.797; hence the tolerance.
    EXPECT_NEAR(device.GetVolume(music.voice()), 0.8f, 0.01f);
}

namespace {

class FewChannels : public SoundPlayerTest {
  protected:
    // Channel 0 belongs to music, so three channels leave two for sounds and a third player has to
    // displace one.
    FewChannels() : SoundPlayerTest(AudioDeviceSettings{.channelCount = 3}) {}
};

class SilentDevice : public SoundPlayerTest {
  protected:
    SilentDevice() : SoundPlayerTest(AudioDeviceSettings{.enabled = false}) {}
};

}  // namespace

TEST_F(FewChannels, WhenEveryChannelIsBusyTheOldestSoundGivesWay) {
    SoundPlayer& a = NewPlayer("a");
    SoundPlayer& b = NewPlayer("b");
    SoundPlayer& c = NewPlayer("c");
    // Starting in the order a, b, c makes a the oldest sound when c finds no free channel.
    for (SoundPlayer* p : {&a, &b, &c}) {
        p->SetClip(&longClip);
        p->Play();
    }
    EXPECT_FALSE(a.IsPlaying()) << "its channel now plays c, which a must not mistake for its own";
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_TRUE(c.IsPlaying());
    a.Stop();
    EXPECT_TRUE(c.IsPlaying()) << "a stale stop leaves the channel's new sound alone";
}

TEST_F(SilentDevice, PlayersKeepTimeWithoutADevice) {
    LogCapture log;
    EXPECT_FALSE(device.isOpen());
    SoundPlayer& player = NewPlayer("sfx");
    player.SetClip(&shortClip);
    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    // With no mixer to report the end, the player has to notice by elapsed time that the clip's
    // length has passed.
    EXPECT_TRUE(Eventually([&] { return !player.IsPlaying(); }));
    player.SetLoop(true);
    player.Play();
    Wait(0.15);
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "silence asked for is not a fault";
}

TEST(AudioDeviceFallback, NoDeviceMeansOneWarningAndSilence) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    const std::string saved = previous ? previous : "";
    // Must be set before the device is constructed, as that is when the driver is opened.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    {
        // The inner block destroys scene and device before the warnings are counted, so anything
        // logged during teardown is included.
        AudioDevice device;
        EXPECT_FALSE(device.isOpen());
        Scene scene;
        SoundPlayer& player = scene.CreateObject("sfx").AddComponent<SoundPlayer>(device);
        scene.Start();
        AudioClip clip = Beep(0.05f);
        EXPECT_FALSE(device.Prepare(clip));
        player.SetClip(&clip);
        player.Play();
        player.SetVolume(0.3f);
        player.Stop();
    }
    // The variable belongs to the whole process, so it is put back for later tests, and removed
    // rather than left empty if it was not set before.
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    // The two counts together show that the only warning is the one about running without sound,
    // and that using the player afterwards adds none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Warning, "without sound"), 1) << log.Dump();
}

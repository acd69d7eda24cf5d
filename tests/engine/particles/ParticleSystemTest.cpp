/*
 * Steps a ParticleSystem in fixed 1/50 s ticks and inspects its live particles. The fixture
 * configures bursts of 25 with a limit of 40, seeds the random generator and starts the scene.
 * Play only makes a burst due and the next tick emits it, so tests tick before they look at
 * particles. Stop, Clear and changes of settings, position or active state are applied between
 * ticks to see which particles survive.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Scene.h"
#include "engine/particles/ParticleSystem.h"

using namespace engine;

namespace {

constexpr float FRAME = 1.0f / 50.0f;

class ParticleSystemTest : public ::testing::Test {
  protected:
    ParticleSystemTest() {
        settings.maxParticles = 40;
        settings.burstCount = 25;
        settings.lifetimeMin = 0.4f;
        settings.lifetimeMax = 0.8f;
        settings.speedMin = 2.0f;
        settings.speedMax = 4.0f;
        settings.direction = 90.0f;
        // The spread is the full angle of the cone: 60 around 90 means directions from 60 to 120
        // degrees.
        settings.spread = 60.0f;
        object.transform().localPosition = {3.0f, -2.0f, 0.0f};
        object.AddComponent<ParticleSystem>(settings);
        effect().Seed(7);
        scene.Start();
    }

    ParticleSystem& effect() { return *object.GetComponent<ParticleSystem>(); }
    void Seconds(float s) {
        // Rounding of the float sum can add a tick, so callers choose times well away from a
        // lifetime limit.
        for (float t = 0.0f; t < s; t += FRAME)
            scene.Tick(FRAME);
    }

    ParticleSystem::Settings settings;
    Scene scene;
    GameObject& object = scene.CreateObject("effect");
};

}  // namespace

TEST_F(ParticleSystemTest, ABurstEmitsItsCountFromTheObjectAndFliesWithinTheCone) {
    EXPECT_FALSE(effect().IsAlive());
    effect().Play();
    EXPECT_TRUE(effect().IsAlive()) << "the burst is due";
    scene.Tick(FRAME);
    ASSERT_EQ(effect().particles().size(), 25u);
    for (const auto& p : effect().particles()) {
        EXPECT_GE(p.lifetime, 0.4f);
        EXPECT_LE(p.lifetime, 0.8f);
        const float speed = p.velocity.Length();
        EXPECT_GE(speed, 2.0f - 1e-4f);
        EXPECT_LE(speed, 4.0f + 1e-4f);
        const float angle = std::atan2(p.velocity.y, p.velocity.x) * 180.0f / 3.14159265f;
        EXPECT_NEAR(angle, 90.0f, 30.0f + 1e-3f);
        // One tick at top speed covers at most 4 * 0.02 = 0.08, so nothing can have strayed
        // further.
        EXPECT_NEAR(p.position.x, 3.0f, 4.0f * FRAME + 1e-4f);
        EXPECT_GT(p.position.y, -2.0f);
    }
}

TEST_F(ParticleSystemTest, EverythingIsDeadAfterTheLongestLifetime) {
    effect().Play();
    // 0.3 s is below the shortest lifetime of 0.4, while the 0.85 s reached below is past the
    // longest of 0.8.
    Seconds(0.3f);
    EXPECT_TRUE(effect().isPlaying());
    EXPECT_FALSE(effect().particles().empty());
    Seconds(0.55f);
    EXPECT_TRUE(effect().particles().empty());
    EXPECT_FALSE(effect().IsAlive());
    EXPECT_FALSE(effect().isPlaying());
}

TEST_F(ParticleSystemTest, SizeAndColourMoveFromStartToEndOverLifeAndGravityPulls) {
    // Equal minimum and maximum take the randomness out, and zero speed leaves gravity as the only
    // motion.
    settings.lifetimeMin = settings.lifetimeMax = 1.0f;
    settings.startSize = 0.4f;
    settings.endSize = 0.0f;
    settings.startColor = {1.0f, 0.5f, 0.0f, 1.0f};
    settings.endColor = {0.0f, 0.5f, 1.0f, 0.0f};
    settings.speedMin = settings.speedMax = 0.0f;
    settings.gravity = {0.0f, -10.0f};
    effect().SetSettings(settings);
    effect().Play();
    Seconds(0.5f);
    ASSERT_FALSE(effect().particles().empty());
    const auto& p = effect().particles()[0];
    // At half of a 1 s life the values are midway: size 0.4 to 0 gives 0.2. The fall is 0.5 * 10 *
    // 0.25 = 1.25; its tolerance covers stepwise integration.
    EXPECT_NEAR(p.size, 0.2f, 0.02f);
    EXPECT_NEAR(p.color.r, 0.5f, 0.03f);
    EXPECT_NEAR(p.color.b, 0.5f, 0.03f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.03f);
    EXPECT_NEAR(p.position.y, -2.0f - 0.5f * 10.0f * 0.25f, 0.15f) << "fell under gravity";
    EXPECT_FLOAT_EQ(p.position.x, 3.0f);
}

TEST_F(ParticleSystemTest, StopLetsParticlesLiveOnWhileClearRemovesThem) {
    effect().Play();
    effect().Stop();
    scene.Tick(FRAME);
    EXPECT_TRUE(effect().particles().empty()) << "a stopped burst never comes";

    effect().Play();
    scene.Tick(FRAME);
    effect().Stop();
    // Playback and living particles are separate states: isPlaying is false at once, while IsAlive
    // stays true as long as particles remain.
    EXPECT_FALSE(effect().isPlaying());
    EXPECT_TRUE(effect().IsAlive());
    scene.Tick(FRAME);
    EXPECT_EQ(effect().particles().size(), 25u);

    effect().Clear();
    EXPECT_TRUE(effect().particles().empty());
    EXPECT_FALSE(effect().IsAlive());
}

TEST_F(ParticleSystemTest, ReplayAtANewPlaceAfterStopAndClearAsThePooledEffectsDo) {
    effect().Play();
    Seconds(0.2f);
    object.transform().SetPosition({-1.0f, 5.0f, 0.0f});
    effect().Stop();
    effect().Clear();
    effect().Play();
    scene.Tick(FRAME);
    ASSERT_EQ(effect().particles().size(), 25u);
    for (const auto& p : effect().particles())
        EXPECT_NEAR(p.position.x, -1.0f, 0.1f);

    // Playing again while alive adds a burst up to the limit, never beyond.
    effect().Play();
    scene.Tick(FRAME);
    // 25 particles are alive and 25 more are due, but only 15 fit under 40.
    EXPECT_EQ(effect().particles().size(), 40u);
}

TEST_F(ParticleSystemTest, ParticlesStayInTheWorldWhenTheEmitterMoves) {
    effect().Play();
    scene.Tick(FRAME);
    const float x = effect().particles()[0].position.x;
    object.transform().SetPosition({10.0f, 0.0f, 0.0f});
    scene.Tick(FRAME);
    // The emitter jumped 7 units, while a particle moves at most 0.08 in the tick.
    EXPECT_NEAR(effect().particles()[0].position.x, x, 0.1f);
}

TEST_F(ParticleSystemTest, PlayOnEnableAndNoGrowthOfTheArrayOnceWarm) {
    settings.playOnEnable = true;
    GameObject& pooled = scene.CreateObject("pooled");
    ParticleSystem& ps = pooled.AddComponent<ParticleSystem>(settings);
    const std::size_t capacity = ps.capacity();
    EXPECT_EQ(capacity, 40u);
    scene.Tick(FRAME);
    EXPECT_EQ(ps.particles().size(), 25u);
    const auto* storage = ps.particles().data();
    // A round is shorter than the shortest lifetime, so a new burst is asked for before the last
    // could have aged out.
    for (int round = 0; round < 20; ++round) {
        pooled.SetActive(false);
        pooled.SetActive(true);
        ps.Play();
        Seconds(0.1f);
    }
    EXPECT_EQ(ps.capacity(), capacity);
    // An equal data pointer rules out a reallocation that capacity alone might hide.
    EXPECT_EQ(ps.particles().data(), storage) << "the same array all along";
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameBurst) {
    GameObject& other = scene.CreateObject("other");
    other.transform().localPosition = object.transform().localPosition;
    ParticleSystem& twin = other.AddComponent<ParticleSystem>(settings);
    twin.Seed(7);
    effect().Seed(7);
    effect().Play();
    twin.Play();
    scene.Tick(FRAME);
    ASSERT_EQ(twin.particles().size(), effect().particles().size());
    for (std::size_t i = 0; i < twin.particles().size(); ++i)
        EXPECT_EQ(twin.particles()[i].velocity, effect().particles()[i].velocity);
}

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Random.h"

namespace engine {

/// A CPU particle effect: Play emits one burst from the object's world position at the next Update; the
/// particles then fly on their own in world space (moving the emitter does not drag them), fall with gravity,
/// and fade and shrink from their start to their end look over their life. Particles live in an array sized
/// once, so a warm effect allocates nothing per frame. Drawing is the renderer's job: it reads `particles()`.
class ParticleSystem : public Component {
  public:
    struct Color {
        float r = 1.0f;
        float g = 1.0f;
        float b = 1.0f;
        float a = 1.0f;
    };

    struct Settings {
        /// Most particles alive at once; a burst beyond it is cut short.
        int maxParticles = 64;
        int burstCount = 16;
        float lifetimeMin = 0.5f;
        float lifetimeMax = 1.0f;
        float speedMin = 1.0f;
        float speedMax = 3.0f;
        /// Centre of the emission cone, degrees counter-clockwise from +x (90 = up).
        float direction = 90.0f;
        /// Full width of the cone in degrees; 360 sprays every way.
        float spread = 360.0f;
        /// World units per second squared.
        Vector2 gravity{0.0f, 0.0f};
        float startSize = 0.2f;
        float endSize = 0.0f;
        Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
        Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
        /// Play when the object is enabled, as a fresh copy from a pool would.
        bool playOnEnable = false;
    };

    struct Particle {
        Vector2 position;  // world space
        Vector2 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.0f;
        Color color;
    };

    /// The seed comes from the shared generator, so a seeded run is repeatable.
    ParticleSystem();
    explicit ParticleSystem(const Settings& settings);

    const Settings& settings() const { return settings_; }
    /// Takes effect from the next burst; a larger particle limit is allocated now.
    void SetSettings(const Settings& settings);
    void Seed(std::uint32_t seed) { random_.Seed(seed); }

    /// Starts over: a burst is emitted at the next Update. Particles still alive stay.
    void Play();
    /// Cancels a burst not yet emitted; live particles fly on to the end of their life.
    void Stop();
    /// Removes every live particle at once.
    void Clear();
    /// Playing: a burst is due or particles of the last Play are alive, and Stop was not called.
    bool isPlaying() const { return playing_ && (burstDue_ || !particles_.empty()); }
    /// A burst is due or any particle is alive.
    bool IsAlive() const { return burstDue_ || !particles_.empty(); }

    /// Drawn with the world's sprites in this order (higher over lower).
    int sortingOrder = 20;

    /// The live particles, for drawing. Order is not stable from frame to frame.
    std::span<const Particle> particles() const { return particles_; }
    std::size_t capacity() const { return particles_.capacity(); }

  protected:
    void OnEnable() override;
    void Update(float deltaTime) override;

  private:
    void Emit();
    void Simulate(float deltaTime);

    Settings settings_;
    Random random_;
    std::vector<Particle> particles_;
    bool burstDue_ = false;
    bool playing_ = false;
};

}  // namespace engine

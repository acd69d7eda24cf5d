/*
 * Emits bursts of particles and moves them until their lifetime runs out. Play only marks a burst
 * as due; the next Update emits it and then simulates, so new particles have already moved one
 * step when that Update ends. SetSettings bounds the array that Emit fills and Simulate thins out.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/GameObject.h"

namespace engine {

namespace {

ParticleSystem::Color LerpColor(const ParticleSystem::Color& a, const ParticleSystem::Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace

ParticleSystem::ParticleSystem() : ParticleSystem(Settings{}) {}

ParticleSystem::ParticleSystem(const Settings& settings) : random_(Random::Shared().Engine()()) {
    SetSettings(settings);
}

void ParticleSystem::SetSettings(const Settings& settings) {
    settings_ = settings;
    settings_.maxParticles = std::max(0, settings_.maxParticles);
    // Capacity only grows here. A lower limit discards live particles from the end of the array
    // but keeps the memory.
    if (particles_.capacity() < static_cast<std::size_t>(settings_.maxParticles))
        particles_.reserve(static_cast<std::size_t>(settings_.maxParticles));
    if (particles_.size() > static_cast<std::size_t>(settings_.maxParticles))
        particles_.resize(static_cast<std::size_t>(settings_.maxParticles));
}

void ParticleSystem::Play() {
    burstDue_ = true;
    playing_ = true;
}

void ParticleSystem::Stop() {
    burstDue_ = false;
    playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::OnEnable() {
    if (settings_.playOnEnable) Play();
}

void ParticleSystem::Update(float deltaTime) {
    if (burstDue_) Emit();
    Simulate(deltaTime);
}

void ParticleSystem::Emit() {
    burstDue_ = false;
    const Vector2 origin = gameObject().transform().Position().XY();
    const auto limit = static_cast<std::size_t>(settings_.maxParticles);
    // A maximum below its minimum is raised to it, so Range gets ordered bounds.
    const float lifetimeMax = std::max(settings_.lifetimeMin, settings_.lifetimeMax);
    const float speedMax = std::max(settings_.speedMin, settings_.speedMax);
    // A direction of 90 with a spread of 60 gives angles from 60 to 120 degrees.
    const float halfSpread = std::clamp(settings_.spread, 0.0f, 360.0f) * 0.5f;
    // With a limit of 64 and 60 alive, a burst of 16 adds 4.
    for (int i = 0; i < settings_.burstCount && particles_.size() < limit; ++i) {
        const float angle = (settings_.direction + random_.Range(-halfSpread, halfSpread)) *
                            std::numbers::pi_v<float> / 180.0f;
        const float speed = random_.Range(settings_.speedMin, speedMax);
        Particle p;
        p.position = origin;
        p.velocity = Vector2(std::cos(angle), std::sin(angle)) * speed;
        // The floor keeps age / lifetime from dividing by zero in Simulate.
        p.lifetime = std::max(random_.Range(settings_.lifetimeMin, lifetimeMax), 1e-4f);
        p.size = settings_.startSize;
        p.color = settings_.startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += deltaTime;
        if (p.age >= p.lifetime) {
            // Swap-remove keeps the array dense without moving the rest.
            p = particles_.back();
            // The index stays put, because the particle moved into this slot has not been aged
            // yet.
            particles_.pop_back();
            continue;
        }
        p.velocity += settings_.gravity * deltaTime;
        p.position += p.velocity * deltaTime;
        // Runs from 0 towards 1. Both looks come from the current settings each frame, so
        // SetSettings also alters particles in flight.
        const float t = p.age / p.lifetime;
        p.size = Lerp(settings_.startSize, settings_.endSize, t);
        p.color = LerpColor(settings_.startColor, settings_.endColor, t);
        ++i;
    }
}

}  // namespace engine

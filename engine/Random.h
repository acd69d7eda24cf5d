#pragma once

#include <cstdint>
#include <random>

namespace engine {

/// The one seedable random generator the game draws from (--seed makes a run repeatable).
class Random {
  public:
    /// The shared generator.
    static Random& Shared();

    explicit Random(std::uint32_t seed = 5489u) : engine_(seed) {}

    void Seed(std::uint32_t seed) { engine_.seed(seed); }

    /// Integer in [min, max); returns min when max <= min.
    int Range(int min, int max);
    /// Float in [min, max], both ends included.
    float Range(float min, float max);
    /// Float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

    std::mt19937& Engine() { return engine_; }

  private:
    std::mt19937 engine_;
};

}  // namespace engine

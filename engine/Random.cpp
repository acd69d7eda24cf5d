#include "engine/Random.h"

namespace engine {

Random& Random::Shared() {
    static Random shared(std::random_device{}());
    return shared;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> dist(min, max - 1);
    return dist(engine_);
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // uniform_real_distribution excludes the upper end; draw on a 2^24 grid that includes both ends.
    std::uniform_int_distribution<std::uint32_t> dist(0, 1u << 24);
    const float t = static_cast<float>(dist(engine_)) / static_cast<float>(1u << 24);
    return min + (max - min) * t;
}

}  // namespace engine

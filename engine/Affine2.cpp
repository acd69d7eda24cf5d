/*
 * Builds rotations and full object transforms; the product in TRS acts from right to left, so a
 * point is scaled, then turned, then moved.
 */
#include "engine/Affine2.h"

#include <numbers>

namespace engine {

Affine2 Affine2::Rotation(float degrees) {
    if (degrees == 0.0f) return {};
    const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    // At 90 degrees (1, 0) goes to about (0, 1).
    return {cs, sn, -sn, cs, 0.0f, 0.0f};
}

Affine2 Affine2::TRS(Vector2 translation, float degrees, Vector2 scale) {
    return Translation(translation) * Rotation(degrees) * Scale(scale);
}

}  // namespace engine

/*
 * Maps points between world, screen and viewport space, all from the camera's centre, its view
 * size and its pixel size. The inverse maps divide by the scale, so the sizes must not be zero.
 */
#include "engine/Camera.h"

namespace engine {

Vector2 Camera::WorldToScreenPoint(Vector2 world) const {
    return WorldToScreenMatrix().Apply(world);
}

Vector2 Camera::ScreenToWorldPoint(Vector2 screen) const {
    const float ppu = PixelsPerUnit();
    return {position.x + (screen.x - pixelWidth * 0.5f) / ppu,
            position.y - (screen.y - pixelHeight * 0.5f) / ppu};
}

Vector2 Camera::WorldToViewportPoint(Vector2 world) const {
    return {(world.x - position.x) / ViewWidth() + 0.5f, (world.y - position.y) / ViewHeight() + 0.5f};
}

Vector2 Camera::ViewportToWorldPoint(Vector2 viewport) const {
    return {position.x + (viewport.x - 0.5f) * ViewWidth(), position.y + (viewport.y - 0.5f) * ViewHeight()};
}

Affine2 Camera::WorldToScreenMatrix() const {
    const float ppu = PixelsPerUnit();
    // The minus on d turns y over. With the default sizes a unit is 1920 / 10 = 192 pixels, so
    // world (1, 2) lands at (540 + 192, 960 - 384) = (732, 576).
    return {
        ppu, 0.0f, 0.0f, -ppu, pixelWidth * 0.5f - position.x * ppu, pixelHeight * 0.5f + position.y * ppu};
}

}  // namespace engine

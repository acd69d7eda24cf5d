#pragma once

#include "engine/Affine2.h"
#include "engine/Math.h"

namespace engine {

/// The orthographic game camera. World space: units, y up, the view centred on `position`. Screen space:
/// canvas pixels, origin top-left, y down (where pointer positions arrive). Viewport space: (0, 0)
/// bottom-left to (1, 1) top-right of the view.
class Camera {
  public:
    /// Half the height of the view in world units.
    float orthographicSize = 5.0f;
    /// The world point at the centre of the view.
    Vector2 position{0.0f, 0.0f};
    /// The screen the camera draws on, canvas pixels.
    float pixelWidth = 1080.0f;
    float pixelHeight = 1920.0f;

    float aspect() const { return pixelWidth / pixelHeight; }
    /// World size of the view: height 2 × orthographicSize, width that times the aspect.
    float ViewHeight() const { return 2.0f * orthographicSize; }
    float ViewWidth() const { return ViewHeight() * aspect(); }
    /// Canvas pixels per world unit.
    float PixelsPerUnit() const { return pixelHeight / ViewHeight(); }

    Vector2 WorldToScreenPoint(Vector2 world) const;
    Vector2 ScreenToWorldPoint(Vector2 screen) const;
    Vector2 WorldToViewportPoint(Vector2 world) const;
    Vector2 ViewportToWorldPoint(Vector2 viewport) const;

    /// The world → canvas map, for drawing.
    Affine2 WorldToScreenMatrix() const;
};

}  // namespace engine

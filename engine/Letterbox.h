#pragma once

#include "engine/Math.h"

namespace engine {

/// Where the fixed-size canvas sits in the window: scaled as large as fits while keeping its shape, centred,
/// with bars on the two remaining sides. Three spaces meet here: window coordinates (what SDL mouse events
/// carry), output pixels (the renderer's real pixels; more than window coordinates on high-DPI screens) and
/// canvas pixels (the game's 1080 × 1920 logical screen, y down).
struct Letterbox {
    int outputWidth = 0;
    int outputHeight = 0;
    /// The canvas area in output pixels.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    /// Output pixels per canvas pixel.
    float scale = 1.0f;
    /// Output pixels per window coordinate (1 on normal screens, 2 on most high-DPI ones).
    float pixelRatio = 1.0f;

    static Letterbox Fit(int outputWidth, int outputHeight, int canvasWidth, int canvasHeight,
                         float pixelRatio = 1.0f);

    Vector2 CanvasToOutput(Vector2 canvas) const {
        return {static_cast<float>(x) + canvas.x * scale, static_cast<float>(y) + canvas.y * scale};
    }
    Vector2 OutputToCanvas(Vector2 output) const {
        return {(output.x - static_cast<float>(x)) / scale, (output.y - static_cast<float>(y)) / scale};
    }
    /// A window coordinate (mouse event) in canvas pixels; points on the bars map outside [0, canvas size).
    Vector2 WindowToCanvas(Vector2 window) const { return OutputToCanvas(window * pixelRatio); }
    Vector2 CanvasToWindow(Vector2 canvas) const { return CanvasToOutput(canvas) / pixelRatio; }
};

}  // namespace engine

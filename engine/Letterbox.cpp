/*
 * The smaller of the width and height ratios becomes the scale, so the canvas fits both ways.
 */
#include "engine/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::Fit(int outputWidth, int outputHeight, int canvasWidth, int canvasHeight,
                         float pixelRatio) {
    Letterbox box;
    box.outputWidth = outputWidth;
    box.outputHeight = outputHeight;
    box.pixelRatio = pixelRatio > 0.0f ? pixelRatio : 1.0f;
    // An empty output or canvas leaves a zero area at scale 1, so OutputToCanvas still has a
    // nonzero divisor.
    if (outputWidth <= 0 || outputHeight <= 0 || canvasWidth <= 0 || canvasHeight <= 0) return box;
    box.scale = std::min(static_cast<float>(outputWidth) / static_cast<float>(canvasWidth),
                         static_cast<float>(outputHeight) / static_cast<float>(canvasHeight));
    // Whole output pixels for the area so its edges stay sharp against the bars.
    box.width =
        std::min(outputWidth, static_cast<int>(std::lround(static_cast<float>(canvasWidth) * box.scale)));
    box.height =
        std::min(outputHeight, static_cast<int>(std::lround(static_cast<float>(canvasHeight) * box.scale)));
    // A 1080 × 1920 canvas in a 1920 × 1080 output gets scale 0.5625, a width of 607.5 rounded to
    // 608, and x = 656.
    box.x = (outputWidth - box.width) / 2;
    box.y = (outputHeight - box.height) / 2;
    return box;
}

}  // namespace engine

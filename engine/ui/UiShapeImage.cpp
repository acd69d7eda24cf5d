#include "engine/ui/UiShapeImage.h"

#include <algorithm>

#include "engine/Affine2.h"
#include "engine/ui/Canvas.h"

namespace engine {

void UiShapeImage::Draw(Canvas& canvas, Renderer& renderer) {
    Color tint = color;
    tint.a *= canvas.drawAlpha();
    const Rect r = rect();
    const float unit = std::min(r.w, r.h);
    if (tint.a <= 0.0f || unit <= 0.0f) return;
    // The canvas runs y down; the shape y up.
    const Affine2 toCanvas =
        Affine2::Translation({r.x + r.w * 0.5f, r.y + r.h * 0.5f}) * Affine2::Scale({unit, -unit});
    renderer.FillShape(shape, toCanvas, tint);
}

}  // namespace engine

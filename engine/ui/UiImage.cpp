/*
 * Draws a sprite or a plain shape into the element's rect, whole or partly filled. Draw settles
 * the tint, fill amount and target rect, then picks the route: bars draw the whole picture under a
 * clip, and a partial sweep goes to DrawRadial. DrawWhole uses the renderer's own primitives where
 * it can and turns to DrawRadial for rings and ellipses, which are built as triangles in the
 * canvas's shared vertex buffer.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Sprite.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

constexpr float PI = 3.14159265358979f;
constexpr int RADIAL_SEGMENTS = 64;

Rect SpriteDest(const Sprite& sprite, const Rect& rect, bool preserveAspect) {
    if (!preserveAspect || sprite.width() <= 0 || sprite.height() <= 0) return rect;
    // The smaller ratio makes the whole sprite fit: 200 by 100 in a 300 by 300 rect scales by 1.5
    // to 300 by 150, centred with 75 free above and below.
    const float s =
        std::min(rect.w / static_cast<float>(sprite.width()), rect.h / static_cast<float>(sprite.height()));
    const float w = static_cast<float>(sprite.width()) * s;
    const float h = static_cast<float>(sprite.height()) * s;
    return {rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
}

}  // namespace

void UiImage::Draw(Canvas& canvas, Renderer& renderer) {
    Color tint = drawColor();
    tint.a *= canvas.drawAlpha();
    if (tint.a <= 0.0f) return;
    const float amount = Clamp(fillAmount, 0.0f, 1.0f);
    // The amount counts only with a fill method set, so a plain image with fillAmount 0 still
    // shows.
    if (fillMethod != UiFillMethod::None && amount <= 0.0f) return;
    Rect dest = rect();
    if (sprite) dest = SpriteDest(*sprite, dest, preserveAspect);
    switch (fillMethod) {
        case UiFillMethod::None:
            DrawWhole(canvas, renderer, dest, tint);
            return;
        case UiFillMethod::Horizontal:
        case UiFillMethod::Vertical: {
            // The whole picture through a clip of the filled part keeps rounded ends and sprites exact.
            Rect part = dest;
            if (fillMethod == UiFillMethod::Horizontal) {
                part.w = dest.w * amount;
                if (fillReversed) part.x = dest.x + dest.w - part.w;
            } else {
                part.h = dest.h * amount;
                // y grows downwards, so filling from the bottom moves the top edge: a height of
                // 100 at 0.3 starts 70 down.
                if (!fillReversed) part.y = dest.y + dest.h - part.h;
            }
            canvas.PushClip(part);
            DrawWhole(canvas, renderer, dest, tint);
            canvas.PopClip();
            return;
        }
        case UiFillMethod::Radial360:
            if (amount >= 1.0f)
                DrawWhole(canvas, renderer, dest, tint);
            else
                DrawRadial(canvas, renderer, dest, tint);
            return;
    }
}

void UiImage::DrawWhole(Canvas& canvas, Renderer& renderer, const Rect& dest, Color tint) {
    if (sprite) {
        renderer.DrawSprite(*sprite, dest, tint);
        return;
    }
    const float scale = canvas.scaleFactor();
    switch (shape) {
        case UiShape::Rectangle:
            renderer.FillRect(dest, tint);
            return;
        case UiShape::RoundedRectangle:
            renderer.FillRoundedRect(dest, cornerRadius * scale, tint);
            return;
        case UiShape::Circle:
            if (ringThickness > 0.0f) {
                DrawRadial(canvas, renderer, dest, tint);
            } else if (std::abs(dest.w - dest.h) < 0.5f) {
                renderer.FillCircle({dest.x + dest.w * 0.5f, dest.y + dest.h * 0.5f}, dest.w * 0.5f, tint);
            } else {
                DrawRadial(canvas, renderer, dest, tint);
            }
            return;
    }
}

void UiImage::DrawRadial(Canvas& canvas, Renderer& renderer, const Rect& dest, Color tint) {
    // A ring or ellipse sent here by DrawWhole for a plain image or a bar takes the full turn
    // whatever fillAmount says; a bar's clip does the cutting.
    const float amount = fillMethod == UiFillMethod::Radial360 ? Clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
    const float sweep = amount * 2.0f * PI;
    const Vector2 c{dest.x + dest.w * 0.5f, dest.y + dest.h * 0.5f};
    const float hw = dest.w * 0.5f;
    const float hh = dest.h * 0.5f;
    const bool ellipse = !sprite && shape == UiShape::Circle;
    const float ring = ellipse ? ringThickness * canvas.scaleFactor() : 0.0f;

    // Angles from twelve o'clock, clockwise; a box also needs its corners as points of the outline.
    std::array<float, RADIAL_SEGMENTS + 6> angles{};
    int count = 0;
    // Keeps the angle step about the same for any amount: a quarter sweep takes 16 segments.
    const int segments = std::max(2, static_cast<int>(std::ceil(RADIAL_SEGMENTS * amount)));
    for (int i = 0; i <= segments; ++i)
        angles[static_cast<std::size_t>(count++)] =
            sweep * static_cast<float>(i) / static_cast<float>(segments);
    if (!ellipse && hw > 0.0f && hh > 0.0f) {
        // Without its corners a box would have them cut off by a slice's straight edge. In a box
        // of 200 by 100 the first lies at about 63 degrees. They are appended last, so the sort
        // must put them between their neighbours before consecutive points are joined.
        const float corner = std::atan2(hw, hh);
        for (float a : {corner, PI - corner, PI + corner, 2.0f * PI - corner})
            if (a < sweep) angles[static_cast<std::size_t>(count++)] = a;
        std::sort(angles.begin(), angles.begin() + count);
    }

    auto outline = [&](float angle, float inset) {
        float dx = std::sin(angle);
        const float dy = -std::cos(angle);
        if (fillReversed) dx = -dx;
        if (ellipse) return Vector2{c.x + dx * (hw - inset), c.y + dy * (hh - inset)};
        // Stretches the ray until it meets the nearer pair of sides; 1e30 rules out a pair the ray
        // runs parallel to, where the division would blow up.
        const float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f,
                                 std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f);
        return Vector2{c.x + dx * t, c.y + dy * t};
    };
    auto uv = [&](Vector2 p) {
        return Vector2{dest.w > 0.0f ? (p.x - dest.x) / dest.w : 0.0f,
                       dest.h > 0.0f ? (p.y - dest.y) / dest.h : 0.0f};
    };

    std::vector<Vertex>& vs = canvas.scratchVertices();
    vs.clear();
    // Each pair of neighbouring points gives one slice: two triangles between the outer and inner
    // edges for a ring, else one from the centre.
    for (int i = 0; i + 1 < count; ++i) {
        const Vector2 a = outline(angles[static_cast<std::size_t>(i)], 0.0f);
        const Vector2 b = outline(angles[static_cast<std::size_t>(i + 1)], 0.0f);
        if (ring > 0.0f) {
            const Vector2 ai = outline(angles[static_cast<std::size_t>(i)], ring);
            const Vector2 bi = outline(angles[static_cast<std::size_t>(i + 1)], ring);
            vs.push_back({a, tint, uv(a)});
            vs.push_back({b, tint, uv(b)});
            vs.push_back({bi, tint, uv(bi)});
            vs.push_back({a, tint, uv(a)});
            vs.push_back({bi, tint, uv(bi)});
            vs.push_back({ai, tint, uv(ai)});
        } else {
            vs.push_back({c, tint, uv(c)});
            vs.push_back({a, tint, uv(a)});
            vs.push_back({b, tint, uv(b)});
        }
    }
    if (sprite)
        renderer.DrawGeometry(sprite->texture(), vs);
    else
        renderer.DrawGeometry(nullptr, vs);
}

}  // namespace engine

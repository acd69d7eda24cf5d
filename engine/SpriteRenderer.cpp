/*
 * Places a sprite, or a shape when there is none, in the world and hands it to the renderer.
 * Drawing and the world box both start from LocalToWorld(), so they follow the same position,
 * rotation and scale. Nothing is stored between calls, so a changed transform shows at the next
 * one.
 */
#include "engine/SpriteRenderer.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace engine {

Vector2 SpriteRenderer::DrawnSize() const {
    if (!sprite) return {};
    return (size.x != 0.0f || size.y != 0.0f) ? size : sprite->size();
}

Affine2 SpriteRenderer::LocalToWorld() const {
    const Transform& t = gameObject().transform();
    return Affine2::TRS(t.Position().XY(), t.Rotation(), t.LossyScale());
}

Bounds SpriteRenderer::bounds() const {
    const Affine2 m = LocalToWorld();
    Vector2 lo;
    Vector2 hi;
    if (sprite) {
        hi = DrawnSize() * 0.5f;
        lo = hi * -1.0f;
    } else {
        shape.LocalBox(lo, hi);
    }
    // A turned box can have its extreme at a different corner, so four are mapped: a 2 × 2 box at
    // 45° spans about 2.83 units each way.
    const Vector2 corners[4] = {m.Apply(lo), m.Apply({hi.x, lo.y}), m.Apply(hi), m.Apply({lo.x, hi.y})};
    Vector2 a = corners[0];
    Vector2 b = corners[0];
    for (Vector2 p : corners) {
        a = {std::min(a.x, p.x), std::min(a.y, p.y)};
        b = {std::max(b.x, p.x), std::max(b.y, p.y)};
    }
    return {(a + b) * 0.5f, (b - a) * 0.5f};
}

void SpriteRenderer::Draw(Renderer& renderer, const Affine2& worldToCanvas) const {
    const Affine2 toCanvas = worldToCanvas * LocalToWorld();
    if (sprite) {
        // The scale on the right acts first, in the object's own axes, before its rotation.
        renderer.DrawSprite(*sprite, toCanvas * Affine2::Scale(DrawnSize()), color, flipX, flipY);
    } else if (shape.kind != ShapeKind::None) {
        const Vector2 mirror{flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f};
        renderer.FillShape(shape, toCanvas * Affine2::Scale(mirror), color);
    }
}

}  // namespace engine

#pragma once

#include "engine/Math.h"

namespace engine {

/// A 2D affine map p' = (a·x + c·y + tx, b·x + d·y + ty): how drawing goes from a shape's or sprite's local
/// space to canvas pixels (object transform, then camera).
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    bool operator==(const Affine2&) const = default;

    static Affine2 Translation(Vector2 t) { return {1.0f, 0.0f, 0.0f, 1.0f, t.x, t.y}; }
    static Affine2 Scale(Vector2 s) { return {s.x, 0.0f, 0.0f, s.y, 0.0f, 0.0f}; }
    /// Counter-clockwise by `degrees` in a y-up space.
    static Affine2 Rotation(float degrees);
    /// Translation · Rotation · Scale, the order of a scene object's transform.
    static Affine2 TRS(Vector2 translation, float degrees, Vector2 scale);

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// A direction: the linear part only.
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// this ∘ o: apply o first.
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    /// True when the map keeps axes parallel (no rotation or shear), so a quad stays an axis-aligned
    /// rectangle.
    bool IsAxisAligned() const { return b == 0.0f && c == 0.0f; }
};

}  // namespace engine

#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

enum class ShapeKind { None, Rectangle, RoundedRectangle, Circle, Polygon, Line };

/// A filled shape drawn in code (the character, bars, markers). Its numbers are in the local units of whoever
/// draws it: world units on a SpriteRenderer, canvas pixels for the Renderer's direct calls. Centred on the
/// local origin, y up.
struct Shape {
    ShapeKind kind = ShapeKind::None;
    /// Rectangle and RoundedRectangle: width and height. Circle: the two diameters (unequal gives an
    /// ellipse).
    Vector2 size{1.0f, 1.0f};
    /// RoundedRectangle: radius of the corners, cut to half the shorter side.
    float cornerRadius = 0.0f;
    /// Line: width of the stroke.
    float thickness = 0.05f;
    /// Polygon: the outline, either winding, convex or star-shaped around its centroid. Line: the polyline.
    std::vector<Vector2> points;

    static Shape Rectangle(Vector2 size);
    static Shape RoundedRectangle(Vector2 size, float cornerRadius);
    static Shape Circle(float radius);
    static Shape Ellipse(Vector2 diameters);
    static Shape Polygon(std::vector<Vector2> outline);
    static Shape Line(Vector2 from, Vector2 to, float thickness);
    static Shape Polyline(std::vector<Vector2> points, float thickness);

    /// Replaces `out` with the outline of a filled shape (not Line or None), arcs cut into
    /// `segmentsPerQuarter`.
    void BuildOutline(std::vector<Vector2>& out, int segmentsPerQuarter) const;
    /// The box around the shape in its local units (a Line's stroke included); both zero for None.
    void LocalBox(Vector2& lo, Vector2& hi) const;
};

}  // namespace engine

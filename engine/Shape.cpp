/*
 * Builds shape descriptions and turns them into geometry. The factory functions set a kind and the
 * fields that kind uses; Circle goes through Ellipse and Line through Polyline, so each pair
 * shares one representation. BuildOutline reads the kind to produce outline points, and LocalBox
 * reads it to produce bounds. Nothing is checked at construction: limits such as the largest
 * corner radius are applied when the outline is built.
 */
#include "engine/Shape.h"

#include <algorithm>
#include <numbers>

namespace engine {
namespace {

// Appends a quarter turn as `segments` + 1 points, both ends included, so `segments` must be at
// least 1. With 2 segments from 0 the angles are 0, 45 and 90 degrees.
void AppendArc(std::vector<Vector2>& out, Vector2 centre, Vector2 radii, float fromRad, int segments) {
    const float step = std::numbers::pi_v<float> / 2.0f / static_cast<float>(segments);
    for (int i = 0; i <= segments; ++i) {
        const float t = fromRad + step * static_cast<float>(i);
        out.push_back({centre.x + radii.x * std::cos(t), centre.y + radii.y * std::sin(t)});
    }
}

}  // namespace

Shape Shape::Rectangle(Vector2 size) {
    Shape s;
    s.kind = ShapeKind::Rectangle;
    s.size = size;
    return s;
}

Shape Shape::RoundedRectangle(Vector2 size, float cornerRadius) {
    Shape s = Rectangle(size);
    s.kind = ShapeKind::RoundedRectangle;
    s.cornerRadius = cornerRadius;
    return s;
}

Shape Shape::Circle(float radius) {
    return Ellipse({radius * 2.0f, radius * 2.0f});
}

Shape Shape::Ellipse(Vector2 diameters) {
    Shape s;
    s.kind = ShapeKind::Circle;
    s.size = diameters;
    return s;
}

Shape Shape::Polygon(std::vector<Vector2> outline) {
    Shape s;
    s.kind = ShapeKind::Polygon;
    s.points = std::move(outline);
    return s;
}

Shape Shape::Line(Vector2 from, Vector2 to, float thickness) {
    return Polyline({from, to}, thickness);
}

Shape Shape::Polyline(std::vector<Vector2> points, float thickness) {
    Shape s;
    s.kind = ShapeKind::Line;
    s.points = std::move(points);
    s.thickness = thickness;
    return s;
}

void Shape::BuildOutline(std::vector<Vector2>& out, int segmentsPerQuarter) const {
    out.clear();
    const int segs = std::max(1, segmentsPerQuarter);
    const float hw = size.x * 0.5f;
    const float hh = size.y * 0.5f;
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    switch (kind) {
        case ShapeKind::Rectangle:
            out.insert(out.end(), {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}});
            break;
        case ShapeKind::RoundedRectangle: {
            // A larger radius would push the corner centres past each other. Size 4 × 2 with
            // radius 3 gives r = 1, so the short sides become half circles.
            const float r = std::clamp(cornerRadius, 0.0f, std::min(hw, hh));
            const Vector2 rr{r, r};
            // Counter-clockwise from the bottom right corner; the straight edges appear where one
            // arc's last point joins the next arc's first.
            AppendArc(out, {hw - r, -hh + r}, rr, -quarter, segs);
            AppendArc(out, {hw - r, hh - r}, rr, 0.0f, segs);
            AppendArc(out, {-hw + r, hh - r}, rr, quarter, segs);
            AppendArc(out, {-hw + r, -hh + r}, rr, 2.0f * quarter, segs);
            break;
        }
        case ShapeKind::Circle:
            // With 8 segments each quarter adds 9 points and drops one, leaving 32 around the
            // ellipse.
            for (int q = 0; q < 4; ++q) {
                AppendArc(out, {0.0f, 0.0f}, {hw, hh}, quarter * static_cast<float>(q), segs);
                out.pop_back();  // the next quarter starts where this one ends
            }
            break;
        case ShapeKind::Polygon:
            out = points;
            break;
        case ShapeKind::None:
        case ShapeKind::Line:
            break;
    }
}

void Shape::LocalBox(Vector2& lo, Vector2& hi) const {
    lo = hi = {};
    if (kind == ShapeKind::Polygon || kind == ShapeKind::Line) {
        if (points.empty()) return;
        // Starting from a real point keeps the origin out of the box when the shape lies away from
        // it.
        lo = hi = points.front();
        for (Vector2 p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        if (kind == ShapeKind::Line) {
            const float pad = thickness * 0.5f;
            lo -= {pad, pad};
            hi += {pad, pad};
        }
        return;
    }
    if (kind == ShapeKind::None) return;
    hi = size * 0.5f;
    lo = hi * -1.0f;
}

}  // namespace engine

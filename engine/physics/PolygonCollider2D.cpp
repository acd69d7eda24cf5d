#include "engine/physics/PolygonCollider2D.h"

namespace engine {

// Without points the polygon is a unit square, so a food without fitted points still collides.
PolygonCollider2D::PolygonCollider2D()
    : PolygonCollider2D(std::vector<Vector2>{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) {}

PolygonCollider2D::PolygonCollider2D(std::vector<Vector2> points) : Collider2D(Type::Polygon) {
    points_ = SimplifyConvexPolygon(ConvexHull(std::move(points)));
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    points_ = SimplifyConvexPolygon(ConvexHull(std::move(points)));
    ShapeChanged();
}

ColliderShape PolygonCollider2D::DescribeShape() const {
    ColliderShape shape;
    const Vector2 o = offset();
    for (const Vector2& p : points_)
        shape.points[static_cast<std::size_t>(shape.pointCount++)] = p + o;
    return shape;
}

}  // namespace engine

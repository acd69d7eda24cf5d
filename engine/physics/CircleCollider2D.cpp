/*
 * Describes a circle centred on the collider's offset; a new radius reaches an existing fixture
 * through ShapeChanged.
 */
#include "engine/physics/CircleCollider2D.h"

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

ColliderShape CircleCollider2D::DescribeShape() const {
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Circle;
    shape.center = offset();
    shape.radius = radius_;
    return shape;
}

}  // namespace engine

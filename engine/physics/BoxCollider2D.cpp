/*
 * Supplies a box outline for the physics world and asks for a rebuild when the size changes.
 */
#include "engine/physics/BoxCollider2D.h"

namespace engine {

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    ShapeChanged();
}

ColliderShape BoxCollider2D::DescribeShape() const {
    ColliderShape shape;
    const Vector2 h = size_ * 0.5f;
    const Vector2 o = offset();
    // Counter-clockwise from the bottom left, the order ColliderShape expects.
    shape.points = {
        {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}}};
    shape.pointCount = 4;
    return shape;
}

}  // namespace engine

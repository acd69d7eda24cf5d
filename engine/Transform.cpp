/*
 * Converts between an object's local space and world space by recursing through its parents. Only
 * local values are stored; world values are worked out on each call, so moving a parent carries
 * its children along without any update step. Points are scaled, then rotated, then shifted, and
 * the inverse undoes this in reverse.
 */
#include "engine/Transform.h"

#include <cmath>

#include "engine/GameObject.h"

namespace engine {
namespace {

constexpr float DEG_TO_RAD = 3.14159265358979323846f / 180.0f;

Vector2 Rotate(Vector2 v, float degrees) {
    if (degrees == 0.0f) return v;
    const float c = std::cos(degrees * DEG_TO_RAD);
    const float s = std::sin(degrees * DEG_TO_RAD);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

Vector2 Transform::TransformPoint(Vector2 local) const {
    // With scale (2, 2), rotation 90 and position (5, 0), the point (1, 0) becomes (2, 0), then
    // (0, 2), then (5, 2).
    Vector2 p{local.x * localScale.x, local.y * localScale.y};
    p = Rotate(p, localRotation) + localPosition.XY();
    if (GameObject* parent = owner_.parent()) return parent->transform().TransformPoint(p);
    return p;
}

Vector2 Transform::InverseTransformPoint(Vector2 world) const {
    Vector2 p = world;
    // The parent's map was applied last, so it has to be undone first.
    if (GameObject* parent = owner_.parent()) p = parent->transform().InverseTransformPoint(world);
    p = Rotate(p - localPosition.XY(), -localRotation);
    // A zero scale flattens its axis and cannot be undone; 0 avoids dividing by zero.
    return {localScale.x != 0.0f ? p.x / localScale.x : 0.0f,
            localScale.y != 0.0f ? p.y / localScale.y : 0.0f};
}

Vector3 Transform::Position() const {
    GameObject* parent = owner_.parent();
    if (!parent) return localPosition;
    const Vector2 xy = parent->transform().TransformPoint(localPosition.XY());
    return {xy.x, xy.y, parent->transform().Position().z + localPosition.z};
}

void Transform::SetPosition(Vector3 world) {
    GameObject* parent = owner_.parent();
    if (!parent) {
        localPosition = world;
        return;
    }
    const Vector2 xy = parent->transform().InverseTransformPoint(world.XY());
    // Depth is only summed along the chain, untouched by scale or rotation, so a subtraction
    // inverts it.
    localPosition = {xy.x, xy.y, world.z - parent->transform().Position().z};
}

float Transform::Rotation() const {
    GameObject* parent = owner_.parent();
    return localRotation + (parent ? parent->transform().Rotation() : 0.0f);
}

Vector2 Transform::LossyScale() const {
    GameObject* parent = owner_.parent();
    if (!parent) return localScale;
    const Vector2 p = parent->transform().LossyScale();
    return {localScale.x * p.x, localScale.y * p.y};
}

}  // namespace engine

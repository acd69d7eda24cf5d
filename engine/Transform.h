#pragma once

#include "engine/Math.h"

namespace engine {

class GameObject;

/// Position, z rotation (degrees, counter-clockwise) and scale of a scene object relative to its parent.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vector3 localPosition;
    float localRotation = 0.0f;
    Vector2 localScale{1.0f, 1.0f};

    /// Position in world space, through every parent.
    Vector3 Position() const;
    /// Moves the object so that its world position becomes `world`.
    void SetPosition(Vector3 world);
    /// Rotation in world space (sum of the chain), degrees.
    float Rotation() const;
    /// Scale in world space (product of the chain).
    Vector2 LossyScale() const;

    /// Maps a point of this object's local space to world space.
    Vector2 TransformPoint(Vector2 local) const;
    /// Maps a world point into this object's local space.
    Vector2 InverseTransformPoint(Vector2 world) const;

    GameObject& gameObject() const { return owner_; }

  private:
    GameObject& owner_;
};

}  // namespace engine

#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

/// An axis-aligned box in the object's local space (it turns with the object).
class BoxCollider2D final : public Collider2D {
  public:
    explicit BoxCollider2D(Vector2 size = {1.0f, 1.0f}) : Collider2D(Type::Box), size_(size) {}

    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);

  protected:
    ColliderShape DescribeShape() const override;

  private:
    Vector2 size_;
};

}  // namespace engine

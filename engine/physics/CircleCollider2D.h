#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

/// A circle; a non-uniform object scale uses the larger of the two factors.
class CircleCollider2D final : public Collider2D {
  public:
    explicit CircleCollider2D(float radius = 0.5f) : Collider2D(Type::Circle), radius_(radius) {}

    float radius() const { return radius_; }
    void SetRadius(float radius);

  protected:
    ColliderShape DescribeShape() const override;

  private:
    float radius_;
};

}  // namespace engine

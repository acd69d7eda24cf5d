#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

/// A convex polygon of at most MAX_POLYGON_VERTICES vertices. Any points given are replaced by their convex
/// hull, simplified to that limit; FitConvexHull gives points for a sprite's real outline. Points that make
/// no area (fewer than three, all in a line, or smaller than Box2D can handle) leave the collider out of the
/// world with an error in the log.
class PolygonCollider2D final : public Collider2D {
  public:
    PolygonCollider2D();
    explicit PolygonCollider2D(std::vector<Vector2> points);

    /// The polygon in use: convex, counter-clockwise, local units.
    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);

  protected:
    ColliderShape DescribeShape() const override;

  private:
    std::vector<Vector2> points_;
};

}  // namespace engine

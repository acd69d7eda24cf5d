/*
 * Keeps a box as centre and half size, from which the corners and both closed-edge tests are
 * derived.
 */
#pragma once

#include "engine/Math.h"

namespace engine {

/// An axis-aligned box in world units.
struct Bounds {
    Vector2 center;
    Vector2 extents;  // half the size

    Vector2 size() const { return extents * 2.0f; }
    Vector2 min() const { return center - extents; }
    Vector2 max() const { return center + extents; }
    bool Contains(Vector2 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    // Boxes meet when, on both axes, the centres are no further apart than the half sizes added;
    // touching counts, as with centres 0 and 3 and half sizes 1 and 2.
    bool Intersects(const Bounds& o) const {
        return std::abs(center.x - o.center.x) <= extents.x + o.extents.x &&
               std::abs(center.y - o.center.y) <= extents.y + o.extents.y;
    }
};

}  // namespace engine

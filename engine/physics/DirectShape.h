#pragma once

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

namespace engine {

class Collider2D;

/// The shape of a trigger the physics world tests itself, in its body's space as a fixture of that body would
/// hold it. Kept by its collider between its times in the world; private to the physics sources.
struct DirectShape {
    Collider2D* collider = nullptr;
    bool isCircle = false;
    b2CircleShape circle;
    b2PolygonShape polygon;
    const b2Shape* shape() const { return isCircle ? static_cast<const b2Shape*>(&circle) : &polygon; }
};

}  // namespace engine

#pragma once

#include <vector>

#include "engine/Math.h"

class b2Body;

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

/// One Box2D body and what it stands for; private to the physics sources.
struct PhysicsBody {
    b2Body* body = nullptr;
    GameObject* object = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // nullptr: the static holder of colliders on an object without a body
    std::vector<Collider2D*> colliders;
    // The object's world pose as last given to or taken from the body; a difference means the game moved it.
    Vector2 syncedPosition;
    float syncedRotation = 0.0f;
    // Out of the world with its shapes while its object is hidden (a pooled object), to come back as it was.
    bool parked = false;
};

}  // namespace engine

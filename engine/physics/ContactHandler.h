#pragma once

namespace engine {

class Collider2D;

/// Implemented by components that want to hear about contacts of their object's colliders. The physics world
/// calls every enabled component of BOTH objects that implements it, after the fixed step in which the
/// contact began or ended, never from inside Box2D. Responses may freely deactivate, move, create or destroy
/// objects.
///
/// - Collision: both colliders are solid. Trigger: at least one of them is a trigger (sensor).
/// - Every Enter is followed by exactly one Exit for the same pair of colliders, also when the overlap ends
/// because
///   a collider or its object was disabled or deactivated (see PhysicsWorld::callbacksOnDisable). A component
///   on an inactive object hears nothing, so the object that left gets no Exit itself; the one that stays
///   does.
/// - `other` is the other object's collider; it may already be out of the world (an Exit after deactivation).
class ContactHandler {
  public:
    virtual void OnCollisionEnter2D(Collider2D& /*other*/) {}
    virtual void OnCollisionExit2D(Collider2D& /*other*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

  protected:
    ~ContactHandler() = default;
};

}  // namespace engine

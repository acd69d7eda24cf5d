#pragma once

#include <memory>

#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
struct PhysicsBody;

/// The 2D physics of one scene, on Box2D. It steps on the scene's fixed steps (FrameClock::fixedDeltaTime of
/// game time, 1/50 s), keeps transforms and bodies in step, and delivers contact notifications to
/// ContactHandler components after each step.
///
/// Create it before the scene starts (bodies and colliders look for it when they are first enabled) and
/// destroy it before the scene; it registers itself with the scene and leaves it when destroyed. Components
/// that outlive it simply drop out of physics.
///
/// Order inside one fixed step: objects the game moved are teleported → the triggers the world tests itself
/// (Collider2D::SetTestedDirectly) are tested → Box2D steps → transforms follow the
/// bodies → notifications of the step are delivered, in the order Box2D reported them. Box2D's callbacks only
/// record; nothing changes the world while Box2D runs. A response may deactivate, move, create or destroy
/// objects; the contacts that this ends are delivered later in the same pass, and a notification still queued
/// for a collider that has left the world is dropped (an Enter) or goes only to the side that stays (an
/// Exit). Overlaps ended outside a step (the game deactivated an object in Update) are delivered after the
/// next step. Contacts need at least one dynamic body: kinematic and static colliders do not report each
/// other.
class PhysicsWorld : public SceneSystem {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float fixedDeltaTime) override;

    /// Seconds of game time per step (the scene clock's setting).
    float fixedTimeStep() const;

    Vector2 gravity() const;
    void SetGravity(Vector2 gravity);

    /// When an overlap ends because a collider or its object was disabled, deactivated or destroyed, the
    /// other side still gets its Exit. Off: such overlaps end silently.
    bool callbacksOnDisable = true;
    int velocityIterations = 8;
    int positionIterations = 3;

    /// Bodies in the world, including the static ones made for colliders without a Rigidbody2D. A body whose
    /// object is hidden is out of the world, though it is kept (with its shapes) to come back cheaply.
    int bodyCount() const;
    /// Notifications recorded and not yet delivered.
    int pendingNotificationCount() const;

  private:
    friend class Collider2D;
    friend class Rigidbody2D;
    struct Impl;

    void Bind(Collider2D& collider);
    void Bind(Rigidbody2D& rigidbody);
    void Unbind(Collider2D& collider);
    void Unbind(Rigidbody2D& rigidbody);
    void AttachCollider(Collider2D& collider);
    /// `keep`: its object is being hidden; a shape on a body is kept with the body.
    void DetachCollider(Collider2D& collider, bool keep = false);
    bool BuildFixture(Collider2D& collider, PhysicsBody& body);
    void RebuildCollider(Collider2D& collider);
    void AttachBody(Rigidbody2D& rigidbody);
    /// `keep`: its object is being hidden; the body is parked with its shapes instead of destroyed.
    void DetachBody(Rigidbody2D& rigidbody, bool keep = false);
    void Park(Rigidbody2D& rigidbody, PhysicsBody& body);
    /// Gives every live collider of `object` its shape on the object's body.
    void AttachLiveColliders(const GameObject& object);
    void Unpark(Rigidbody2D& rigidbody, PhysicsBody& body);
    void ApplySettings(Rigidbody2D& rigidbody);
    void ApplyMass(PhysicsBody& body);
    void ApplyMaterial(Collider2D& collider);
    void DestroyBody(PhysicsBody& body);
    /// A collider's shape leaves the world's books (Box2D's fixture, if any, is destroyed by the caller).
    void ForgetShape(Collider2D& collider);
    /// Queues the Exit of every overlap of `collider` with or as a trigger the world tests itself.
    void EndDirectOverlaps(Collider2D& collider);
    void TestDirectShapes();
    void SyncTransformsToBodies();
    void SyncBodiesToTransforms();
    void Deliver();
    void Dispatch(std::size_t eventIndex, bool toFirst);

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class PhysicsWorld;
struct PhysicsBody;

enum class BodyType {
    Dynamic,    // moved by gravity, velocity and contacts
    Kinematic,  // moved only by its velocity or by the game; pushes dynamic bodies, is not pushed
    Static,     // does not move by itself
};

/// A body in the physics world for its object and the colliders on that same object. It is in the world while
/// the component is enabled and the object active; deactivating the object takes it out (ending its contacts)
/// and reactivating it puts it back where the object is then, with the velocity it had.
///
/// Position: after each fixed step the object's transform takes the body's world position and rotation
/// (dynamic and kinematic bodies). When the game moves or turns the object (or one of its parents) between
/// steps, the body is teleported there before the next step.
/// The physics world must be in the scene before the body is first enabled.
class Rigidbody2D : public Component {
  public:
    explicit Rigidbody2D(BodyType type = BodyType::Dynamic) : bodyType_(type) {}
    ~Rigidbody2D() override;

    BodyType bodyType() const { return bodyType_; }
    void SetBodyType(BodyType type);

    /// World units per second.
    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    /// Multiplies the world's gravity for this body.
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    /// Mass of a dynamic body, whatever its colliders' sizes (their densities only spread it).
    float mass() const { return mass_; }
    void SetMass(float mass);
    float linearDrag() const { return linearDrag_; }
    void SetLinearDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    /// Whether the body is in the physics world right now.
    bool inWorld() const { return body_ != nullptr; }
    /// Whether the body is awake (sleeping bodies are skipped by the solver until something touches them).
    bool IsAwake() const;
    void WakeUp();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;

    BodyType bodyType_;
    Vector2 velocity_;  // kept while out of the world
    float angularVelocity_ = 0.0f;
    float gravityScale_ = 1.0f;
    float mass_ = 1.0f;
    float linearDrag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;

    PhysicsWorld* world_ = nullptr;
    PhysicsBody* body_ = nullptr;
    PhysicsBody* parked_ = nullptr;  // its body, kept out of the world while the object is hidden
};

}  // namespace engine

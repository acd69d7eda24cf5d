#pragma once

#include <cstdint>

#include <array>
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/ConvexHull.h"

class b2Fixture;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;
struct DirectShape;
struct PhysicsBody;

/// A collider's outline in its object's local space, before the object's scale is applied.
struct ColliderShape {
    enum class Kind { Circle, Polygon };
    Kind kind = Kind::Polygon;
    Vector2 center;  // circles
    float radius = 0.0f;
    std::array<Vector2, MAX_POLYGON_VERTICES> points{};  // polygons, convex, counter-clockwise
    int pointCount = 0;
};

/// A shape that takes part in the physics world while it is enabled and its object is active. It belongs to
/// the object's Rigidbody2D (on the same object); without one it is a static collider in place of its object.
/// It follows the object's world scale at the time it is built and whenever that scale changes. The physics
/// world must be in the scene before the collider is first enabled.
class Collider2D : public Component {
  public:
    enum class Type { Box, Circle, Polygon };
    ~Collider2D() override;

    Type type() const { return type_; }

    /// Centre of the shape relative to the object, in local units.
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);

    /// A trigger only reports overlaps and exerts no force (a Box2D sensor).
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger);

    float density() const { return density_; }
    void SetDensity(float density);
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    /// Which layers this collider is on (bits), and which layers it meets: two colliders touch or overlap
    /// only when each one's mask holds a layer of the other. Colliders that can never meet cost nothing to
    /// the step. By default every collider is on layer 1 and meets every layer.
    std::uint16_t layers() const { return layers_; }
    std::uint16_t meets() const { return meets_; }
    void SetLayers(std::uint16_t layers, std::uint16_t meets);

    /// For a trigger on many moving objects that meets only a few colliders (a falling food meets the mouth
    /// and the ground): the world tests it each step against the colliders on the layers it meets, the way
    /// Box2D tests a trigger, instead of entering it in Box2D's broad phase, where such triggers crossing one
    /// another cost a pair each though they never meet. Two such colliders never meet each other. No effect
    /// on a collider that is not a trigger.
    bool testedDirectly() const { return testedDirectly_; }
    void SetTestedDirectly(bool direct);

    /// The body this collider is attached to, or nullptr for a static collider.
    Rigidbody2D* attachedRigidbody() const;
    /// Whether the collider is in the physics world right now.
    bool inWorld() const;

  protected:
    explicit Collider2D(Type type);
    /// Rebuilds the collider after its shape changed (no effect while it is out of the world).
    void ShapeChanged();
    virtual ColliderShape DescribeShape() const = 0;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;

    Type type_;
    Vector2 offset_;
    bool isTrigger_ = false;
    bool testedDirectly_ = false;
    float density_ = 1.0f;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
    std::uint16_t layers_ = 0x0001;
    std::uint16_t meets_ = 0xFFFF;

    PhysicsWorld* world_ = nullptr;
    PhysicsBody* body_ = nullptr;
    b2Fixture* fixture_ = nullptr;   // in Box2D's world
    DirectShape* direct_ = nullptr;  // or tested by the world itself, in directShape_
    std::unique_ptr<DirectShape> directShape_;
    Vector2 builtScale_{1.0f, 1.0f};
};

}  // namespace engine

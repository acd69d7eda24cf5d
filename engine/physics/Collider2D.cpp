/*
 * Keeps a collider component in step with the physics world, which sets and clears the body and
 * shape pointers tested here. Enabling binds it once and then attaches its shape. Setters store
 * their value first, then have the world rebuild the shape or update its material.
 */
#include "engine/physics/Collider2D.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/physics/DirectShape.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider2D::Collider2D(Type type) : type_(type) {}

Collider2D::~Collider2D() {
    // The world clears this pointer when it is destroyed first.
    if (world_) world_->Unbind(*this);
}

void Collider2D::OnEnable() {
    if (!world_) {
        PhysicsWorld* world = scene().GetSystem<PhysicsWorld>();
        if (!world) {
            Log::Error("A collider on '" + gameObject().name + "' found no physics world in the scene");
            return;
        }
        world->Bind(*this);
    }
    world_->AttachCollider(*this);
}

void Collider2D::OnDisable() {
    // Hidden with its object, the shape may stay on a body to be parked; switched off alone, it is
    // removed.
    if (world_) world_->DetachCollider(*this, !gameObject().activeInHierarchy());
}

bool Collider2D::inWorld() const {
    // A parked body's colliders keep their shapes, so a shape alone does not prove presence.
    return (fixture_ || direct_) && !(body_ && body_->parked);
}

void Collider2D::ShapeChanged() {
    if (world_ && (fixture_ || direct_)) world_->RebuildCollider(*this);
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    ShapeChanged();
}

void Collider2D::SetIsTrigger(bool isTrigger) {
    // A needless rebuild would end and restart current contacts.
    if (isTrigger_ == isTrigger) return;
    isTrigger_ = isTrigger;
    ShapeChanged();
}

void Collider2D::SetTestedDirectly(bool direct) {
    if (testedDirectly_ == direct) return;
    testedDirectly_ = direct;
    ShapeChanged();
}

void Collider2D::SetLayers(std::uint16_t layers, std::uint16_t meets) {
    if (layers_ == layers && meets_ == meets) return;
    layers_ = layers;
    meets_ = meets;
    ShapeChanged();
}

void Collider2D::SetDensity(float density) {
    density_ = density;
    // A directly tested trigger has no fixture to update; the stored value serves the next build.
    if (world_ && fixture_) world_->ApplyMaterial(*this);
}

void Collider2D::SetFriction(float friction) {
    friction_ = friction;
    if (world_ && fixture_) world_->ApplyMaterial(*this);
}

void Collider2D::SetBounciness(float bounciness) {
    bounciness_ = bounciness;
    if (world_ && fixture_) world_->ApplyMaterial(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return body_ && !body_->parked ? body_->rigidbody : nullptr;
}

}  // namespace engine

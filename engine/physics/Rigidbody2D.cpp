/*
 * Stores a body's settings and motion in the component and mirrors them to its Box2D body while
 * one is attached. Enabling finds the physics world, binds to it once and attaches; disabling
 * detaches or parks. Setters write the field first, so values set without a body take effect at
 * the next attach.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
constexpr float DEG_PER_RAD = 57.29577951308232f;
}

// The pointer is null if no world was ever found or if the world was destroyed first.
Rigidbody2D::~Rigidbody2D() {
    if (world_) world_->Unbind(*this);
}

void Rigidbody2D::OnEnable() {
    if (!world_) {
        PhysicsWorld* world = scene().GetSystem<PhysicsWorld>();
        if (!world) {
            Log::Error("A rigidbody on '" + gameObject().name + "' found no physics world in the scene");
            return;
        }
        world->Bind(*this);
    }
    world_->AttachBody(*this);
}

// A hidden object has its body parked for reuse; switching off only this component destroys the
// body.
void Rigidbody2D::OnDisable() {
    if (world_) world_->DetachBody(*this, !gameObject().activeInHierarchy());
}

void Rigidbody2D::SetBodyType(BodyType type) {
    bodyType_ = type;
    if (body_) world_->ApplySettings(*this);
}

// While attached, the body holds the current value and the field may be out of date; DetachBody
// copies it back.
Vector2 Rigidbody2D::velocity() const {
    if (!body_) return velocity_;
    const b2Vec2 v = body_->body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    velocity_ = velocity;
    if (body_) body_->body->SetLinearVelocity({velocity.x, velocity.y});
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->body->GetAngularVelocity() * DEG_PER_RAD : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->body->SetAngularVelocity(degreesPerSecond / DEG_PER_RAD);
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) world_->ApplySettings(*this);
}

void Rigidbody2D::SetMass(float mass) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(mass > 0.0f)) {
        Log::Error("A rigidbody's mass must be above zero; '" + gameObject().name + "' keeps its mass");
        return;
    }
    mass_ = mass;
    if (body_) world_->ApplySettings(*this);
}

void Rigidbody2D::SetLinearDrag(float drag) {
    linearDrag_ = drag;
    if (body_) world_->ApplySettings(*this);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    if (body_) world_->ApplySettings(*this);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) world_->ApplySettings(*this);
}

bool Rigidbody2D::IsAwake() const {
    return body_ && body_->body->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->body->SetAwake(true);
}

}  // namespace engine

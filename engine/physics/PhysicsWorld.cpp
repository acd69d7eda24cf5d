#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <typeinfo>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NodeStock.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactHandler.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/DirectShape.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

// Components hold angles and angular speeds in degrees while Box2D wants radians, so values are
// converted at each crossing: 90 degrees becomes about 1.5708.
constexpr float RAD_PER_DEG = 0.017453292519943295f;
constexpr float DEG_PER_RAD = 57.29577951308232f;

// One recorded begin or end of an overlap, waiting in the queue for Deliver.
struct ContactEvent {
    Collider2D* a;  // nullptr once the collider is gone
    Collider2D* b;
    bool begin;
    bool trigger;
};

// Reads back the pointer that BuildFixture stored in the fixture's user data.
Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// Box2D calls this in the middle of its step (and while fixtures are destroyed): record only.
class ContactRecorder : public b2ContactListener {
  public:
    // Keeps references, not copies: the silence counter is read at the moment an overlap ends, so
    // a SilenceScope opened later still takes effect.
    ContactRecorder(std::vector<ContactEvent>& queue, const int& silence)
        : queue_(queue), silence_(silence) {}

    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override {
        if (silence_ == 0) Record(contact, false);
    }

  private:
    void Record(b2Contact* contact, bool begin) {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        // One sensor is enough to make the whole contact a trigger, whichever side it is on.
        queue_.push_back({ColliderOf(a), ColliderOf(b), begin, a->IsSensor() || b->IsSensor()});
    }

    std::vector<ContactEvent>& queue_;
    const int& silence_;
};

// Static leaves the switch and shares the final return, which also gives the function a result for
// a value outside the enum.
b2BodyType ToBox2D(BodyType type) {
    switch (type) {
        case BodyType::Dynamic:
            return b2_dynamicBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            break;
    }
    return b2_staticBody;
}

// Puts a pair in one fixed order, so that (a, b) and (b, a) find the same entry in the touching
// map. std::less is used because it orders unrelated pointers, which a plain < does not guarantee.
std::pair<Collider2D*, Collider2D*> PairKey(Collider2D* a, Collider2D* b) {
    return std::less<Collider2D*>{}(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Welds vertices closer than Box2D can tell apart, so that b2PolygonShape::Set never meets a degenerate hull.
std::vector<Vector2> WeldForBox2D(std::vector<Vector2> hull) {
    // With Box2D's default slop of 0.005 this is 0.01 units.
    const float minDistance = 2.0f * b2_linearSlop;
    bool changed = true;
    // Starts over after each removal, since that creates a new edge to measure. A hull can end
    // with two vertices, which BuildFixture then rejects.
    while (changed && hull.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const Vector2 d = hull[(i + 1) % hull.size()] - hull[i];
            if (d.Length() < minDistance) {
                // The modulo closes the ring: when the last vertex of four lies too close to the
                // first, i is 3 and vertex 0 is removed.
                hull.erase(hull.begin() + static_cast<std::ptrdiff_t>((i + 1) % hull.size()));
                changed = true;
                break;
            }
        }
    }
    return hull;
}

}  // namespace

struct PhysicsWorld::Impl {
    Impl() : world(b2Vec2(0.0f, -9.81f)), recorder(queue, silence) {
        world.SetContactListener(&recorder);
        // Room for a busy step's notifications (an eaten food's ended contacts join the queue mid-delivery).
        queue.reserve(256);
        directs.reserve(256);
        // Nodes for more pairs touching at once than a round of the game ever has.
        touchingNodes.Reserve(64);
    }

    b2World world;
    std::vector<ContactEvent> queue;
    int silence = 0;  // > 0: overlaps ending now are not reported
    ContactRecorder recorder;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    // Pairs whose Enter was delivered and whose Exit is still owed, with the kind of contact.
    using TouchingPairs = std::map<std::pair<Collider2D*, Collider2D*>, bool>;
    TouchingPairs touching;
    NodeStock<TouchingPairs> touchingNodes;
    std::vector<Collider2D*> colliders;
    std::vector<Rigidbody2D*> rigidbodies;
    // The triggers the world tests itself, and the colliders in Box2D on each layer, which they are tested
    // against.
    std::vector<DirectShape*> directs;
    std::array<std::vector<Collider2D*>, 16> onLayer;
    // True while Deliver runs handlers; FixedStep refuses to start in that time.
    bool delivering = false;

    // Finds the static holder of an object by a linear walk. Bodies that belong to a Rigidbody2D
    // never match, even on the same object.
    PhysicsBody* HolderOf(const GameObject& object) {
        for (auto& body : bodies)
            if (!body->rigidbody && body->object == &object) return body.get();
        return nullptr;
    }

    // Drops every pair the collider is part of without sending an Exit. A pair left behind would
    // make Deliver treat the next Enter of the same two colliders as a duplicate and skip it.
    void ForgetContacts(const Collider2D& collider) {
        for (auto it = touching.begin(); it != touching.end();) {
            // Taken before the erase, which invalidates the current iterator.
            const auto next = std::next(it);
            if (it->first.first == &collider || it->first.second == &collider)
                touchingNodes.Erase(touching, it);
            it = next;
        }
    }
};

// Silences end-of-overlap reports for the lifetime of the scope when `active`.
class SilenceScope {
  public:
    // A counter instead of a flag lets scopes nest: Unbind opens one around DetachCollider, which
    // may open its own, and reports resume only when the outer one closes.
    SilenceScope(int& counter, bool active) : counter_(counter), active_(active) {
        if (active_) ++counter_;
    }
    ~SilenceScope() {
        if (active_) --counter_;
    }
    SilenceScope(const SilenceScope&) = delete;
    SilenceScope& operator=(const SilenceScope&) = delete;

  private:
    int& counter_;
    bool active_;
};

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
    scene_.AddSystem(*this);
}

PhysicsWorld::~PhysicsWorld() {
    scene_.RemoveSystem(*this);
    impl_->world.SetContactListener(nullptr);
    for (Collider2D* c : impl_->colliders) {
        c->world_ = nullptr;
        c->body_ = nullptr;
        c->fixture_ = nullptr;
        c->direct_ = nullptr;
    }
    for (Rigidbody2D* rb : impl_->rigidbodies) {
        rb->world_ = nullptr;
        rb->body_ = nullptr;
    }
}

float PhysicsWorld::fixedTimeStep() const {
    return scene_.clock().fixedDeltaTime;
}

Vector2 PhysicsWorld::gravity() const {
    const b2Vec2 g = impl_->world.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vector2 gravity) {
    impl_->world.SetGravity({gravity.x, gravity.y});
}

// Parked bodies still exist in the Box2D world, so they are subtracted: ten bodies with three
// parked give seven.
int PhysicsWorld::bodyCount() const {
    int parked = 0;
    for (const auto& body : impl_->bodies)
        parked += body->parked;
    return impl_->world.GetBodyCount() - parked;
}

// Counts raw queue entries, including ones that Deliver will skip. During delivery the number does
// not fall until the whole queue is cleared.
int PhysicsWorld::pendingNotificationCount() const {
    return static_cast<int>(impl_->queue.size());
}

// Only registers the component; its shape is made by AttachCollider. There is no check for a
// second call, so a component must be bound once.
void PhysicsWorld::Bind(Collider2D& collider) {
    collider.world_ = this;
    impl_->colliders.push_back(&collider);
}

void PhysicsWorld::Bind(Rigidbody2D& rigidbody) {
    rigidbody.world_ = this;
    impl_->rigidbodies.push_back(&rigidbody);
}

void PhysicsWorld::Unbind(Collider2D& collider) {
    {
        // Its notifications cannot be delivered once it is gone.
        SilenceScope silent(impl_->silence, true);
        DetachCollider(collider);
    }
    impl_->ForgetContacts(collider);
    // Entries are blanked, not erased, because this can run inside a handler while Deliver and
    // Dispatch hold indices into the queue.
    for (ContactEvent& e : impl_->queue) {
        if (e.a == &collider) e.a = nullptr;
        if (e.b == &collider) e.b = nullptr;
    }
    std::erase(impl_->colliders, &collider);
    collider.world_ = nullptr;
}

void PhysicsWorld::Unbind(Rigidbody2D& rigidbody) {
    {
        SilenceScope silent(impl_->silence, true);
        DetachBody(rigidbody);
    }
    // A parked body goes with its component; its shapes' contacts ended when it was parked.
    if (PhysicsBody* parked = rigidbody.parked_) {
        for (Collider2D* c : parked->colliders) {
            ForgetShape(*c);
            c->body_ = nullptr;
        }
        rigidbody.parked_ = nullptr;
        DestroyBody(*parked);
    }
    std::erase(impl_->rigidbodies, &rigidbody);
    rigidbody.world_ = nullptr;
}

// Does nothing when already attached and brings back a parked body if there is one. Otherwise it
// makes a new body at the object's pose from the settings stored in the component.
void PhysicsWorld::AttachBody(Rigidbody2D& rigidbody) {
    if (rigidbody.body_) return;
    if (PhysicsBody* parked = rigidbody.parked_) return Unpark(rigidbody, *parked);
    GameObject& object = rigidbody.gameObject();

    // Colliders enabled before the body stood in as a static holder; they move onto the body.
    if (PhysicsBody* holder = impl_->HolderOf(object)) {
        // A copy, because DetachCollider erases from the holder's own list and destroys the holder
        // along with its last collider.
        const std::vector<Collider2D*> moving = holder->colliders;
        for (Collider2D* c : moving)
            DetachCollider(*c);
    }

    const Transform& t = object.transform();
    auto body = std::make_unique<PhysicsBody>();
    body->object = &object;
    body->rigidbody = &rigidbody;
    // Recording the starting pose keeps the next SyncTransformsToBodies from seeing it as a move
    // made by the game.
    body->syncedPosition = t.Position().XY();
    body->syncedRotation = t.Rotation();

    b2BodyDef def;
    def.type = ToBox2D(rigidbody.bodyType_);
    def.position = {body->syncedPosition.x, body->syncedPosition.y};
    def.angle = body->syncedRotation * RAD_PER_DEG;
    def.linearVelocity = {rigidbody.velocity_.x, rigidbody.velocity_.y};
    def.angularVelocity = rigidbody.angularVelocity_ * RAD_PER_DEG;
    def.gravityScale = rigidbody.gravityScale_;
    def.linearDamping = rigidbody.linearDrag_;
    def.angularDamping = rigidbody.angularDrag_;
    def.fixedRotation = rigidbody.freezeRotation_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(body.get());
    body->body = impl_->world.CreateBody(&def);
    rigidbody.body_ = body.get();
    impl_->bodies.push_back(std::move(body));

    // Must follow the assignment of rigidbody.body_, since AttachCollider finds the body through
    // the component.
    AttachLiveColliders(object);
    ApplyMass(*rigidbody.body_);
}

void PhysicsWorld::DetachBody(Rigidbody2D& rigidbody, bool keep) {
    PhysicsBody* body = rigidbody.body_;
    if (!body) return;
    const b2Vec2 v = body->body->GetLinearVelocity();
    rigidbody.velocity_ = {v.x, v.y};
    rigidbody.angularVelocity_ = body->body->GetAngularVelocity() * DEG_PER_RAD;
    if (keep) return Park(rigidbody, *body);

    const std::vector<Collider2D*> colliders = body->colliders;
    {
        SilenceScope silent(impl_->silence, !callbacksOnDisable);
        for (Collider2D* c : colliders)
            EndDirectOverlaps(*c);
    }
    for (Collider2D* c : colliders) {
        ForgetShape(*c);  // Box2D frees the fixtures with the body
        c->body_ = nullptr;
    }
    rigidbody.body_ = nullptr;
    {
        SilenceScope silent(impl_->silence, !callbacksOnDisable);
        DestroyBody(*body);
    }
    if (!callbacksOnDisable)
        for (Collider2D* c : colliders)
            impl_->ForgetContacts(*c);
}

namespace {

// The colliders are the three final shapes. Their type names are compared by address, as GetComponent does:
// a pooled food handed out ran a dynamic_cast over each of its components, a quarter of the hand-out.
Collider2D* AsCollider(Component& component) {
    const char* name = typeid(component).name();
    if (name == typeid(PolygonCollider2D).name() || name == typeid(CircleCollider2D).name() ||
        name == typeid(BoxCollider2D).name())
        return static_cast<Collider2D*>(&component);
    return nullptr;
}

}  // namespace

void PhysicsWorld::AttachLiveColliders(const GameObject& object) {
    // AttachCollider leaves a collider that already has its shape alone.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Collider2D* c = AsCollider(*object.components()[i]);
        if (c && c->isActiveAndEnabled() && c->world_ == this) AttachCollider(*c);
    }
}

void PhysicsWorld::Park(Rigidbody2D& rigidbody, PhysicsBody& body) {
    // Out of the broad phase with its contacts ended (reported as a removal would report them), its shapes
    // kept: a pooled object handed out again neither makes a body nor fits its shapes anew.
    {
        SilenceScope silent(impl_->silence, !callbacksOnDisable);
        for (Collider2D* c : body.colliders)
            EndDirectOverlaps(*c);
        body.body->SetEnabled(false);
    }
    if (!callbacksOnDisable)
        for (Collider2D* c : body.colliders)
            impl_->ForgetContacts(*c);
    body.parked = true;
    rigidbody.body_ = nullptr;
    rigidbody.parked_ = &body;
}

// Reverses Park. Setters called while parked changed only the component's fields, so pose,
// velocity and settings are all written to the body again.
void PhysicsWorld::Unpark(Rigidbody2D& rigidbody, PhysicsBody& body) {
    rigidbody.parked_ = nullptr;
    // Set before the colliders are attached and the settings applied, as both reach the body
    // through this pointer.
    rigidbody.body_ = &body;
    body.parked = false;
    // Shapes whose component was switched off while hidden stay out; ones switched on join.
    for (std::size_t i = body.colliders.size(); i-- > 0;)
        if (!body.colliders[i]->enabled()) DetachCollider(*body.colliders[i]);
    const GameObject& object = rigidbody.gameObject();
    AttachLiveColliders(object);
    const Transform& t = object.transform();
    body.syncedPosition = t.Position().XY();
    body.syncedRotation = t.Rotation();
    b2Body* b = body.body;
    // Moved while still disabled, so that the shapes enter the broad phase at the new place and do
    // not touch anything at the old one.
    b->SetTransform({body.syncedPosition.x, body.syncedPosition.y}, body.syncedRotation * RAD_PER_DEG);
    b->SetLinearVelocity({rigidbody.velocity_.x, rigidbody.velocity_.y});
    b->SetAngularVelocity(rigidbody.angularVelocity_ * RAD_PER_DEG);
    ApplySettings(rigidbody);
    b->SetEnabled(true);
    b->SetAwake(true);
}

// Frees the Box2D body and then its PhysicsBody, so the reference passed in is dead afterwards.
// Callers must first clear the collider and rigidbody pointers that lead to it.
void PhysicsWorld::DestroyBody(PhysicsBody& body) {
    impl_->world.DestroyBody(body.body);
    std::erase_if(impl_->bodies, [&](const auto& p) { return p.get() == &body; });
}

void PhysicsWorld::ApplySettings(Rigidbody2D& rigidbody) {
    b2Body* b = rigidbody.body_->body;
    const b2BodyType type = ToBox2D(rigidbody.bodyType_);
    if (b->GetType() != type) b->SetType(type);
    b->SetGravityScale(rigidbody.gravityScale_);
    b->SetLinearDamping(rigidbody.linearDrag_);
    b->SetAngularDamping(rigidbody.angularDrag_);
    b->SetFixedRotation(rigidbody.freezeRotation_);
    // Box2D recomputes the mass from the shapes when the type or the rotation lock changes; a mass that is
    // still the one asked for needs no recomputing (a pooled body handed out again).
    if (b->GetType() != b2_dynamicBody || b->GetMass() != rigidbody.mass_) ApplyMass(*rigidbody.body_);
}

// Gives a dynamic body the mass set on its component; the shapes' densities only decide how that
// mass is spread. Needed after each change of fixtures, density or type, since Box2D then works
// from densities again.
void PhysicsWorld::ApplyMass(PhysicsBody& body) {
    b2Body* b = body.body;
    if (!body.rigidbody || b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData data;
    b->GetMassData(&data);
    const float mass = body.rigidbody->mass_;
    // Inertia grows in proportion to mass: shapes weighing 2 with inertia 0.5 and a set mass of 6
    // give 1.5. The test avoids dividing by zero when the shapes weigh nothing.
    if (data.mass > 0.0f) data.I *= mass / data.mass;
    data.mass = mass;
    b->SetMassData(&data);
}

void PhysicsWorld::AttachCollider(Collider2D& collider) {
    if (collider.fixture_ || collider.direct_) return;
    GameObject& object = collider.gameObject();

    PhysicsBody* body = nullptr;
    if (Rigidbody2D* rb = object.GetComponent<Rigidbody2D>()) {
        body = rb->body_;  // a disabled body keeps its colliders out of the world
        if (!body) return;
    } else if (!(body = impl_->HolderOf(object))) {
        const Transform& t = object.transform();
        auto holder = std::make_unique<PhysicsBody>();
        holder->object = &object;
        holder->syncedPosition = t.Position().XY();
        holder->syncedRotation = t.Rotation();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = {holder->syncedPosition.x, holder->syncedPosition.y};
        def.angle = holder->syncedRotation * RAD_PER_DEG;
        def.userData.pointer = reinterpret_cast<uintptr_t>(holder.get());
        holder->body = impl_->world.CreateBody(&def);
        body = holder.get();
        impl_->bodies.push_back(std::move(holder));
    }

    if (!BuildFixture(collider, *body) && !body->rigidbody && body->colliders.empty()) DestroyBody(*body);
}

bool PhysicsWorld::BuildFixture(Collider2D& collider, PhysicsBody& body) {
    const GameObject& object = collider.gameObject();
    const Vector2 scale = object.transform().LossyScale();
    const ColliderShape shape = collider.DescribeShape();
    b2FixtureDef def;
    def.density = collider.density_;
    def.friction = collider.friction_;
    def.restitution = collider.bounciness_;
    def.isSensor = collider.isTrigger_;
    def.filter.categoryBits = collider.layers_;
    def.filter.maskBits = collider.meets_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);

    b2CircleShape circle;
    b2PolygonShape polygon;
    bool valid = false;
    if (shape.kind == ColliderShape::Kind::Circle) {
        circle.m_p = {shape.center.x * scale.x, shape.center.y * scale.y};
        circle.m_radius = shape.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        valid = circle.m_radius > b2_linearSlop;
        def.shape = &circle;
    } else {
        std::vector<Vector2> points;
        for (int i = 0; i < shape.pointCount; ++i) {
            const Vector2 p = shape.points[static_cast<std::size_t>(i)];
            points.push_back({p.x * scale.x, p.y * scale.y});
        }
        points = WeldForBox2D(SimplifyConvexPolygon(ConvexHull(std::move(points))));
        valid = points.size() >= 3 && PolygonArea(points) > b2_linearSlop * b2_linearSlop;
        if (valid) {
            b2Vec2 vertices[b2_maxPolygonVertices];
            for (std::size_t i = 0; i < points.size(); ++i)
                vertices[i] = {points[i].x, points[i].y};
            polygon.Set(vertices, static_cast<int32>(points.size()));
        }
        def.shape = &polygon;
    }
    if (!valid) {
        Log::Error("A collider on '" + object.name + "' has no area and stays out of the physics world");
        return false;
    }

    if (collider.isTrigger_ && collider.testedDirectly_) {
        // The collider keeps the shape's room between its times in the world (a food's near-miss zone goes
        // off at each near miss and on again when the food is handed out).
        if (!collider.directShape_) collider.directShape_ = std::make_unique<DirectShape>();
        DirectShape* direct = collider.directShape_.get();
        direct->collider = &collider;
        direct->isCircle = shape.kind == ColliderShape::Kind::Circle;
        if (direct->isCircle)
            direct->circle = circle;
        else
            direct->polygon = polygon;
        collider.direct_ = direct;
        impl_->directs.push_back(direct);
    } else {
        collider.fixture_ = body.body->CreateFixture(&def);
        for (std::size_t bit = 0; bit < impl_->onLayer.size(); ++bit)
            if (collider.layers_ & (1u << bit)) impl_->onLayer[bit].push_back(&collider);
    }
    collider.body_ = &body;
    collider.builtScale_ = scale;
    body.colliders.push_back(&collider);
    ApplyMass(body);
    return true;
}

void PhysicsWorld::DetachCollider(Collider2D& collider, bool keep) {
    if (!collider.fixture_ && !collider.direct_) return;
    PhysicsBody* body = collider.body_;
    // A hidden object's shapes stay with its body, which is parked (or about to be, when the body's
    // component is switched on and hears of the hiding after this one).
    if (keep && body->rigidbody && (body->parked || body->rigidbody->enabled())) return;
    {
        SilenceScope silent(impl_->silence, !callbacksOnDisable);
        EndDirectOverlaps(collider);
        if (collider.fixture_) body->body->DestroyFixture(collider.fixture_);
    }
    if (!callbacksOnDisable) impl_->ForgetContacts(collider);
    ForgetShape(collider);
    collider.body_ = nullptr;
    std::erase(body->colliders, &collider);
    if (!body->rigidbody) {
        if (body->colliders.empty()) DestroyBody(*body);
    } else {
        ApplyMass(*body);
    }
}

void PhysicsWorld::RebuildCollider(Collider2D& collider) {
    // On the same body: the old shape's contacts end (reported, so Enter and Exit stay paired) and begin
    // again at the next step.
    if (!collider.fixture_ && !collider.direct_) return;
    PhysicsBody& body = *collider.body_;
    EndDirectOverlaps(collider);
    if (collider.fixture_) body.body->DestroyFixture(collider.fixture_);
    ForgetShape(collider);
    collider.body_ = nullptr;
    std::erase(body.colliders, &collider);
    if (!BuildFixture(collider, body)) {
        if (!body.rigidbody && body.colliders.empty())
            DestroyBody(body);
        else
            ApplyMass(body);
    }
}

// Updates the fixture in place, without ending contacts; the collider must have one. Contacts that
// already exist keep the friction and restitution mixed when they began.
void PhysicsWorld::ApplyMaterial(Collider2D& collider) {
    collider.fixture_->SetDensity(collider.density_);
    collider.fixture_->SetFriction(collider.friction_);
    collider.fixture_->SetRestitution(collider.bounciness_);
    // Setting a density alone does not change the body's mass data.
    ApplyMass(*collider.body_);
}

void PhysicsWorld::FixedStep(float fixedDeltaTime) {
    if (impl_->delivering) {
        Log::Error("The physics world cannot step from inside a contact notification");
        return;
    }
    SyncTransformsToBodies();
    // Where Box2D's step begins by testing its contacts: from the same poses.
    TestDirectShapes();
    impl_->world.Step(fixedDeltaTime, velocityIterations, positionIterations);
    SyncBodiesToTransforms();
    Deliver();
}

void PhysicsWorld::ForgetShape(Collider2D& collider) {
    if (collider.fixture_) {
        for (auto& layer : impl_->onLayer)
            std::erase(layer, &collider);
        collider.fixture_ = nullptr;
    }
    if (DirectShape* direct = std::exchange(collider.direct_, nullptr)) std::erase(impl_->directs, direct);
}

void PhysicsWorld::EndDirectOverlaps(Collider2D& collider) {
    // Silenced, the caller forgets the collider's contacts instead.
    if (impl_->silence > 0) return;
    for (const auto& [key, trigger] : impl_->touching)
        if ((key.first == &collider || key.second == &collider) &&
            (key.first->direct_ || key.second->direct_))
            impl_->queue.push_back(key.first->direct_ ? ContactEvent{key.second, key.first, false, true}
                                                      : ContactEvent{key.first, key.second, false, true});
}

void PhysicsWorld::TestDirectShapes() {
    for (const DirectShape* direct : impl_->directs) {
        Collider2D& a = *direct->collider;
        const PhysicsBody* bodyA = a.body_;
        if (!bodyA || bodyA->parked) continue;
        const b2Body& ba = *bodyA->body;
        for (std::size_t bit = 0; bit < impl_->onLayer.size(); ++bit) {
            const auto layer = static_cast<std::uint16_t>(1u << bit);
            if (!(a.meets_ & layer)) continue;
            for (Collider2D* b : impl_->onLayer[bit]) {
                // A collider on several of the layers met is tested at the first of them only.
                if (b->layers_ & a.meets_ & (layer - 1u)) continue;
                if (!(b->meets_ & a.layers_)) continue;
                const PhysicsBody* bodyB = b->body_;
                if (!bodyB || bodyB->parked || bodyB == bodyA) continue;
                const b2Body& bb = *bodyB->body;
                // As Box2D pairs them: one of the bodies dynamic, one of them awake and moving.
                if (ba.GetType() != b2_dynamicBody && bb.GetType() != b2_dynamicBody) continue;
                if (!(ba.IsAwake() && ba.GetType() != b2_staticBody) &&
                    !(bb.IsAwake() && bb.GetType() != b2_staticBody))
                    continue;
                const bool overlapping = b2TestOverlap(direct->shape(), 0, b->fixture_->GetShape(), 0,
                                                       ba.GetTransform(), bb.GetTransform());
                // The collider in Box2D hears first, as the older of a pair does from Box2D.
                if (overlapping != impl_->touching.contains(PairKey(&a, b)))
                    impl_->queue.push_back({b, &a, overlapping, true});
            }
        }
    }
}

void PhysicsWorld::SyncTransformsToBodies() {
    std::vector<Collider2D*> rescaled;
    for (std::size_t i = 0; i < impl_->bodies.size(); ++i) {
        PhysicsBody& body = *impl_->bodies[i];
        if (body.parked) continue;
        const Transform& t = body.object->transform();
        const Vector2 position = t.Position().XY();
        const float rotation = t.Rotation();
        // An exact comparison works because the synced values were read from the same transform:
        // any difference comes from a change to it or its parents.
        if (position != body.syncedPosition || rotation != body.syncedRotation) {
            body.body->SetTransform({position.x, position.y}, rotation * RAD_PER_DEG);
            body.body->SetAwake(true);
            // A moved static collider must also wake what it now reaches.
            for (b2ContactEdge* edge = body.body->GetContactList(); edge; edge = edge->next)
                edge->other->SetAwake(true);
            body.syncedPosition = position;
            body.syncedRotation = rotation;
        }
        const Vector2 scale = t.LossyScale();
        for (Collider2D* c : body.colliders)
            if (c->builtScale_ != scale) rescaled.push_back(c);
    }
    // After the walk: a rebuild may remove a static holder from the list.
    for (Collider2D* c : rescaled)
        RebuildCollider(*c);
}

void PhysicsWorld::SyncBodiesToTransforms() {
    for (auto& entry : impl_->bodies) {
        PhysicsBody& body = *entry;
        const b2Body* b = body.body;
        // Static and sleeping bodies have not been moved by the step, so their transforms are left
        // alone.
        if (body.parked || b->GetType() == b2_staticBody || !b->IsAwake()) continue;
        Transform& t = body.object->transform();
        const b2Vec2 p = b->GetPosition();
        t.SetPosition({p.x, p.y, t.Position().z});
        // World rotation minus local rotation is the parents' share. With a world rotation of 40
        // and a local one of 10 that is 30, so a body now at 55 degrees gets a local rotation of
        // 25.
        const float parentRotation = t.Rotation() - t.localRotation;
        t.localRotation = b->GetAngle() * DEG_PER_RAD - parentRotation;
        // Read back from the transform instead of copied from Box2D, so that rounding on the way
        // through the parents does not look like a move by the game at the next step.
        body.syncedPosition = t.Position().XY();
        body.syncedRotation = t.Rotation();
    }
}

// Turns the recorded events into Enter and Exit calls, checking each against the touching map so
// that an Exit follows only an Enter that was accepted.
void PhysicsWorld::Deliver() {
    impl_->delivering = true;
    auto& queue = impl_->queue;
    // By index: responses add the Exits of the contacts they end, and those go out in this same pass.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // This reference is valid only until Dispatch, where a handler may grow the queue and move
        // its storage.
        ContactEvent& e = queue[i];
        if (!e.a || !e.b) continue;
        const auto key = PairKey(e.a, e.b);
        if (e.begin) {
            // A collider that left before its Enter went out never entered at all.
            if (!e.a->inWorld() || !e.b->inWorld() || impl_->touching.contains(key)) continue;
            // Stored before the handlers run, so that if one of them ends this very contact, the
            // Exit it queues finds the pair.
            impl_->touchingNodes.Put(impl_->touching, key, e.trigger);
        } else {
            auto it = impl_->touching.find(key);
            if (it == impl_->touching.end()) continue;
            // The Exit takes the kind of its Enter, even if the collider was switched between
            // trigger and solid in the meantime.
            e.trigger = it->second;
            impl_->touchingNodes.Erase(impl_->touching, it);
        }
        Dispatch(i, true);
        Dispatch(i, false);
    }
    queue.clear();
    impl_->delivering = false;
}

// Calls the handlers on one collider's object, passing the other collider. Components are walked
// by index because a handler may add or remove some during the loop.
void PhysicsWorld::Dispatch(std::size_t eventIndex, bool toFirst) {
    for (std::size_t k = 0;; ++k) {
        // Read again before every call: a response may have destroyed either collider or grown the queue.
        const ContactEvent e = impl_->queue[eventIndex];
        Collider2D* self = toFirst ? e.a : e.b;
        Collider2D* other = toFirst ? e.b : e.a;
        // Unbind blanks the queue entry of a destroyed collider, which stops the calls here.
        if (!self || !other) return;
        const GameObject& object = self->gameObject();
        if (k >= object.components().size()) return;
        Component* component = object.components()[k].get();
        if (!component->isActiveAndEnabled()) continue;
        auto* handler = dynamic_cast<ContactHandler*>(component);
        if (!handler) continue;
        if (e.trigger) {
            e.begin ? handler->OnTriggerEnter2D(*other) : handler->OnTriggerExit2D(*other);
        } else {
            e.begin ? handler->OnCollisionEnter2D(*other) : handler->OnCollisionExit2D(*other);
        }
    }
}

}  // namespace engine

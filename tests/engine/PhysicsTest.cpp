/*
 * Drives the 2D physics through real scenes and checks where bodies end up and which contact
 * notifications are heard. Objects carry a listener that appends a line of text to a shared log,
 * and the tests compare that log with what should have been reported. Components are added first,
 * Scene::Start follows, and then each tick of 0.02 s advances the world by one step and delivers
 * its notifications. Most tests share a fixture with a floor and balls; the last ones build their
 * own scene, to run it twice in two modes or to destroy the world early.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/ContactHandler.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

// Writes "self:Kind:other" for every notification and runs an optional response.
class ContactLog : public Component, public ContactHandler {
  public:
    explicit ContactLog(Log& log) : log_(log) {}
    // Runs for all four kinds of notification, so a response that cares about one kind has to
    // check `kind` itself. It stays empty unless a test sets it.
    std::function<void(const std::string& kind, Collider2D& other)> response;

    void OnCollisionEnter2D(Collider2D& other) override { Note("CollisionEnter", other); }
    void OnCollisionExit2D(Collider2D& other) override { Note("CollisionExit", other); }
    void OnTriggerEnter2D(Collider2D& other) override { Note("TriggerEnter", other); }
    void OnTriggerExit2D(Collider2D& other) override { Note("TriggerExit", other); }

  private:
    // The line is written before the response runs, because the response may hide or destroy
    // `other`, whose name could then no longer be read. It also means a notification is on record
    // whatever the response does.
    void Note(const std::string& kind, Collider2D& other) {
        log_.push_back(gameObject().name + ":" + kind + ":" + other.gameObject().name);
        if (response) response(kind, other);
    }
    // A reference to one log shared by all listeners of a test, so the order between different
    // objects can be checked, not just the order within one.
    Log& log_;
};

// Matches whole lines only: "ball:CollisionEnter:floor" and "floor:CollisionEnter:ball" are
// separate notifications, one for each side of the contact, and are counted apart.
int Count(const Log& log, const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// Fixture with one scene, one world and one log per test. Nothing is simulated until the test
// calls scene.Start() and then Frames().
class PhysicsTest : public testing::Test {
  protected:
    // A static floor whose top is at y = 0.5.
    GameObject& Floor(float x = 0.0f) {
        GameObject& floor = scene.CreateObject("floor");
        floor.transform().localPosition = {x, 0.0f};
        floor.AddComponent<BoxCollider2D>(Vector2{20.0f, 1.0f});
        // Kept so that a test can attach a response to the floor after building it. A second call
        // to Floor() would make this point to the newer one.
        floorLog = &floor.AddComponent<ContactLog>(log);
        return floor;
    }

    // A dynamic ball of radius 0.5, which rests at y = 1.0 on the floor: 0.5 for the floor's top
    // plus its own radius. `at` is a local position, so under a parent it is relative to that
    // parent. Tests that add a second circle keep its reference, since
    // GetComponent<CircleCollider2D>() is used to reach the solid one made here.
    GameObject& Ball(const std::string& name, Vector2 at, GameObject* parent = nullptr) {
        GameObject& ball = scene.CreateObject(name, parent);
        ball.transform().localPosition = at;
        ball.AddComponent<Rigidbody2D>();
        ball.AddComponent<CircleCollider2D>(0.5f);
        ball.AddComponent<ContactLog>(log);
        return ball;
    }

    // Simulated time is n times 0.02 s: the 150 frames used by many tests are 3 s, enough for a
    // ball to land or to fall far below the floor.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.Tick(0.02f);  // one fixed step each
    }

    Scene scene;
    // Built from the scene, so it has to be declared after it. Members are destroyed in reverse
    // order, which also takes the world down while the scene still exists.
    PhysicsWorld world{scene};
    Log log;
    ContactLog* floorLog = nullptr;
};

TEST_F(PhysicsTest, AFallingBodyLandsOnTheFloorAndBothHearOneEnter) {
    Floor();
    GameObject& ball = Ball("ball", {0.0f, 4.0f});
    scene.Start();
    EXPECT_EQ(world.bodyCount(), 2);

    // After 0.2 s the ball is moving but still well clear of the floor: its underside started at
    // 3.5 and the floor's top is at 0.5. Hence a lower position with an empty log.
    Frames(10);
    const float early = ball.transform().Position().y;
    EXPECT_LT(early, 4.0f) << "the transform follows the falling body";
    EXPECT_TRUE(log.empty());

    Frames(140);
    EXPECT_NEAR(ball.transform().Position().y, 1.0f, 0.03f) << "resting on the floor's top";
    EXPECT_EQ(Count(log, "ball:CollisionEnter:floor"), 1);
    EXPECT_EQ(Count(log, "floor:CollisionEnter:ball"), 1);
    EXPECT_EQ(log.size(), 2u) << "no exit while it rests";
}

TEST_F(PhysicsTest, ASensorOverlapEntersAndExitsOnceWithoutStoppingTheBody) {
    GameObject& zone = scene.CreateObject("zone");
    zone.AddComponent<BoxCollider2D>(Vector2{4.0f, 1.0f}).SetIsTrigger(true);
    zone.AddComponent<ContactLog>(log);
    GameObject& ball = Ball("ball", {0.0f, 3.0f});
    scene.Start();

    Frames(150);
    EXPECT_LT(ball.transform().Position().y, -5.0f) << "a trigger exerts no force";
    // Comparing the whole log checks order and count at once: both sides hear one enter, then both
    // hear one exit, and a repeated line or any collision line would fail.
    EXPECT_EQ(log, (Log{"zone:TriggerEnter:ball", "ball:TriggerEnter:zone", "zone:TriggerExit:ball",
                        "ball:TriggerExit:zone"}));
}

// Colliders on layers that do not meet never touch: a ball whose layers the floor does not meet falls
// through, and one the floor meets lands.
TEST_F(PhysicsTest, CollidersOnlyMeetTheLayersTheirMasksHold) {
    GameObject& floor = Floor();
    // The first argument is the layer the collider is on, the second the mask of layers it meets.
    // The floor is on 0x0008 and meets only 0x0002.
    floor.GetComponent<BoxCollider2D>()->SetLayers(0x0008, 0x0002);
    GameObject& meets = Ball("meets", {-2.0f, 3.0f});
    meets.GetComponent<CircleCollider2D>()->SetLayers(0x0002, 0x0008);
    GameObject& passes = Ball("passes", {2.0f, 3.0f});
    // Its own mask 0xFFFF includes the floor's layer, but the floor's mask 0x0002 does not include
    // 0x0004. One willing side is not enough; both masks must agree for a contact.
    passes.GetComponent<CircleCollider2D>()->SetLayers(0x0004, 0xFFFF);  // the floor does not meet it
    scene.Start();
    Frames(150);
    EXPECT_NEAR(meets.transform().Position().y, 1.0f, 0.03f);
    EXPECT_LT(passes.transform().Position().y, -5.0f);
    EXPECT_EQ(Count(log, "meets:CollisionEnter:floor"), 1);
    EXPECT_EQ(Count(log, "passes:CollisionEnter:floor"), 0);
}

// A hidden body is kept with its shapes (a pool hands the object out again cheaply), and what changed while
// it was hidden holds when it is back: a shape switched off stays out, one switched on joins, a new size, a
// new velocity. One destroyed while hidden goes cleanly.
TEST_F(PhysicsTest, WhatChangesWhileAnObjectIsHiddenHoldsWhenItIsShownAgain) {
    Floor();
    GameObject& ball = Ball("ball", {-3.0f, 3.0f});
    auto& sensor = ball.AddComponent<CircleCollider2D>(1.5f);
    sensor.SetIsTrigger(true);
    GameObject& other = Ball("other", {3.0f, 3.0f});
    scene.Start();
    Frames(100);
    ASSERT_EQ(Count(log, "ball:CollisionEnter:floor"), 1);

    ball.SetActive(false);
    EXPECT_FALSE(sensor.inWorld());
    EXPECT_EQ(sensor.attachedRigidbody(), nullptr) << "a hidden shape is on no body";
    ball.GetComponent<CircleCollider2D>()->SetEnabled(false);  // the solid shape: off while hidden
    ball.transform().localPosition = {-3.0f, 6.0f};
    ball.transform().localScale = {2.0f, 2.0f};
    ball.GetComponent<Rigidbody2D>()->SetVelocity({0.0f, 5.0f});
    // Cleared while the ball is hidden, so the counts further down cover only what happens after
    // it is shown again and not its first landing.
    log.clear();
    ball.SetActive(true);
    EXPECT_TRUE(sensor.inWorld());
    EXPECT_EQ(sensor.attachedRigidbody(), ball.GetComponent<Rigidbody2D>());
    EXPECT_FALSE(ball.GetComponent<CircleCollider2D>()->inWorld()) << "the shape switched off stays out";
    // A single step at 5 units per second lifts the ball by about 0.1, less the little that
    // gravity takes back. Had the velocity been lost, it would already be below 6.0.
    Frames(1);
    EXPECT_GT(ball.transform().Position().y, 6.0f) << "it set off with the velocity given while hidden";
    Frames(200);
    EXPECT_LT(ball.transform().Position().y, -5.0f) << "with its solid shape off it falls through the floor";
    // Radius 1.5 at scale 2 gives 3.0, so the sensor's lower edge starts at y = 3, above the
    // floor's top at 0.5. The enter therefore comes during the fall and not at the moment of
    // showing.
    EXPECT_EQ(Count(log, "ball:TriggerEnter:floor"), 1) << "the sensor, now twice as big, met the floor";

    ball.SetActive(false);
    ball.GetComponent<CircleCollider2D>()->SetEnabled(true);
    ball.transform().localPosition = {-3.0f, 4.0f};
    ball.transform().localScale = {1.0f, 1.0f};
    ball.GetComponent<Rigidbody2D>()->SetVelocity({0.0f, 0.0f});
    log.clear();
    ball.SetActive(true);
    Frames(100);
    EXPECT_NEAR(ball.transform().Position().y, 1.0f, 0.03f) << "the shape switched on holds it up again";
    EXPECT_EQ(Count(log, "ball:CollisionEnter:floor"), 1);

    // Floor, ball and other make three bodies. Hiding `other` takes its body out of the count, so
    // destroying it afterwards must not lower the count a second time.
    const int before = world.bodyCount();
    other.SetActive(false);
    EXPECT_EQ(world.bodyCount(), before - 1);
    scene.DestroyImmediate(other);
    EXPECT_EQ(world.bodyCount(), before - 1);
    // Nothing is checked after these steps; they run the world once more with the destroyed object
    // gone, so that a leftover of it would have a chance to be used.
    Frames(10);
}

// A body's mass is the one given, whatever its shapes, through hiding and showing, a switch of its rotation
// lock (after which Box2D would weigh the shapes again) and a new mass given while it is hidden. Seen in a
// head-on push without bounce: the two go on together with the momentum the mover brought.
TEST_F(PhysicsTest, ABodyKeepsTheMassGivenThroughHidingRotationLockAndChanges) {
    // Without gravity the balls stay on one line and only the hit changes their speed, so the
    // final velocity depends on the two masses alone.
    world.SetGravity({0.0f, 0.0f});
    GameObject& mover = Ball("mover", {-3.0f, 0.0f});
    GameObject& target = Ball("target", {0.0f, 0.0f});
    auto& moverBody = *mover.GetComponent<Rigidbody2D>();
    auto& targetBody = *target.GetComponent<Rigidbody2D>();
    scene.Start();
    // The mover's velocity after it has hit the resting target.
    const auto afterHit = [&](float moverMass, float targetMass) {
        mover.SetActive(false);  // parked, then shown again: the pool's path
        moverBody.SetMass(moverMass);
        mover.transform().localPosition = {-3.0f, 0.0f};
        moverBody.SetVelocity({6.0f, 0.0f});
        mover.SetActive(true);
        target.transform().localPosition = {0.0f, 0.0f};
        targetBody.SetVelocity({0.0f, 0.0f});
        targetBody.SetMass(targetMass);
        // Flipped after the mass is set, since it is the switch that could replace the given mass.
        // Three calls flip it three times, so both directions are covered.
        targetBody.SetFreezeRotation(!targetBody.freezeRotation());
        Frames(60);
        return moverBody.velocity().x;
    };
    EXPECT_NEAR(afterHit(1.0f, 10.0f), 6.0f / 11.0f, 0.05f) << "a light ball barely moves a heavy one";
    EXPECT_NEAR(afterHit(10.0f, 1.0f), 60.0f / 11.0f, 0.05f) << "a heavy one hardly slows";
    EXPECT_NEAR(afterHit(1.0f, 10.0f), 6.0f / 11.0f, 0.05f) << "and both masses hold when given again";
}

TEST_F(PhysicsTest, DeactivatingAnObjectTakesItsBodyOutAndEndsItsContacts) {
    Floor();
    GameObject& holder = scene.CreateObject("holder");
    GameObject& ball = Ball("ball", {0.0f, 2.0f}, &holder);
    scene.Start();
    Frames(100);
    ASSERT_EQ(Count(log, "floor:CollisionEnter:ball"), 1);
    log.clear();

    holder.SetActive(false);  // the parent: the whole subtree leaves
    // The floor is the one body left.
    EXPECT_EQ(world.bodyCount(), 1) << "an inactive object keeps no body in the world";
    EXPECT_FALSE(ball.GetComponent<Rigidbody2D>()->inWorld());
    Frames(1);
    EXPECT_EQ(log, (Log{"floor:CollisionExit:ball"})) << "only the object that stays hears the exit";

    ball.transform().localPosition = {0.0f, 5.0f};  // moved while away
    Frames(20);
    EXPECT_EQ(world.bodyCount(), 1);
    EXPECT_FLOAT_EQ(ball.transform().Position().y, 5.0f) << "nothing simulates an inactive object";

    log.clear();
    holder.SetActive(true);
    EXPECT_EQ(world.bodyCount(), 2);
    Frames(1);
    EXPECT_LT(ball.transform().Position().y, 5.0f) << "back where the object was, falling again";
    // The bounds pin the ball to its new place: one step from rest moves it only slightly below
    // 5.0, while a body brought back at its old resting place would be near 1.0.
    EXPECT_GT(ball.transform().Position().y, 4.9f);
    Frames(150);
    EXPECT_EQ(Count(log, "floor:CollisionEnter:ball"), 1);
    EXPECT_EQ(Count(log, "ball:CollisionEnter:floor"), 1);
}

TEST_F(PhysicsTest, WithoutCallbacksOnDisableADeactivatedContactEndsSilentlyAndCanBeginAgain) {
    // With this off, hiding the ball must drop the contact without telling the floor. The contact
    // still has to be forgotten, or the second landing would go unreported.
    world.callbacksOnDisable = false;
    Floor();
    GameObject& ball = Ball("ball", {0.0f, 1.5f});
    scene.Start();
    Frames(60);
    ASSERT_EQ(Count(log, "floor:CollisionEnter:ball"), 1);

    ball.SetActive(false);
    Frames(1);
    ball.SetActive(true);
    Frames(60);
    EXPECT_EQ(Count(log, "floor:CollisionExit:ball"), 0);
    // The log is not cleared in this test, so the two enters are the first landing and the one
    // after the ball is shown again.
    EXPECT_EQ(Count(log, "floor:CollisionEnter:ball"), 2) << "the new contact is reported as a new one";
}

TEST_F(PhysicsTest, DisablingOneColliderTakesOnlyItOutOfTheWorld) {
    Floor();
    GameObject& ball = Ball("ball", {0.0f, 1.5f});
    // At y = 1.5 a radius of 2.0 reaches down to -0.5, so the zone overlaps the floor from the
    // start. The solid circle, with its underside at 1.0, still has to fall 0.5 to land, which
    // gives the ball one trigger contact and one collision contact with the same floor.
    auto& zone = ball.AddComponent<CircleCollider2D>(2.0f);
    zone.SetIsTrigger(true);
    scene.Start();
    Frames(60);
    ASSERT_EQ(Count(log, "floor:TriggerEnter:ball"), 1);

    zone.SetEnabled(false);
    EXPECT_FALSE(zone.inWorld());
    EXPECT_TRUE(ball.GetComponent<Rigidbody2D>()->inWorld());
    Frames(1);
    EXPECT_EQ(Count(log, "floor:TriggerExit:ball"), 1);
    EXPECT_EQ(Count(log, "ball:TriggerExit:floor"), 1) << "the object is still active, so it hears it too";
    EXPECT_EQ(Count(log, "floor:CollisionExit:ball"), 0) << "the solid body still rests on the floor";
}

TEST_F(PhysicsTest, AResponseMayDeactivateDestroyMoveAndCreateInsideANotification) {
    Floor();
    GameObject& first = Ball("first", {-3.0f, 2.0f});
    Ball("second", {0.0f, 2.0f});
    GameObject& third = Ball("third", {3.0f, 2.0f});
    int created = 0;
    // Changes the scene from inside the delivery of notifications, while those for the other balls
    // may still be waiting. Each branch is a different change: hiding, destroying at once, moving
    // and creating.
    floorLog->response = [&](const std::string& kind, Collider2D& other) {
        if (kind != "CollisionEnter") return;
        GameObject& o = other.gameObject();  // by name: a freed object's address may come back
        if (o.name == "first") {
            o.SetActive(false);  // like food going back to its pool
        } else if (o.name == "second") {
            scene.DestroyImmediate(o);
        } else if (o.name == "third" && created == 0) {
            o.transform().localPosition = {3.0f, 10.0f};
            GameObject& spawned = scene.CreateObject("spawned");
            spawned.transform().localPosition = {8.0f, 2.0f};
            spawned.AddComponent<Rigidbody2D>();
            spawned.AddComponent<CircleCollider2D>(0.5f);
            ++created;
        }
    };
    scene.Start();
    // Stops right after the step of the first landing, so the checks below see the state the
    // responses left behind before any later step can change it. The limit of 100 keeps a missed
    // landing from looping forever.
    for (int i = 0; i < 100 && Count(log, "floor:CollisionEnter:first") == 0; ++i)
        Frames(1);
    // All three land in the same step.

    EXPECT_FALSE(first.activeInHierarchy());
    EXPECT_EQ(scene.Find("second"), nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Count(log, "floor:CollisionEnter:first"), 1);
    // Hiding the ball in the response to its enter causes an exit for the floor, and that exit
    // must arrive before the tick returns.
    EXPECT_EQ(Count(log, "floor:CollisionExit:first"), 1) << "delivered in the same pass";
    EXPECT_EQ(Count(log, "floor:CollisionEnter:second"), 1);
    EXPECT_EQ(Count(log, "floor:CollisionExit:second"), 0) << "a destroyed collider can no longer be named";
    EXPECT_GT(third.transform().Position().y, 9.0f)
        << "moved by the response, teleported before the next step";
    EXPECT_EQ(world.pendingNotificationCount(), 0);

    Frames(150);  // the third falls again, the spawned one lands
    // Two enters for the third ball: its first landing and the one after it was moved up to y =
    // 10. The second finds `created` at 1 and changes nothing.
    EXPECT_EQ(Count(log, "floor:CollisionEnter:third"), 2);
    EXPECT_EQ(Count(log, "floor:CollisionEnter:spawned"), 1);
    EXPECT_EQ(world.bodyCount(), 3) << "the floor, the third and the spawned one";
}

TEST_F(PhysicsTest, KinematicBodiesMoveByVelocityAndFollowTheGame) {
    world.SetGravity({0.0f, 0.0f});
    GameObject& mover = scene.CreateObject("mover");
    auto& body = mover.AddComponent<Rigidbody2D>(BodyType::Kinematic);
    mover.AddComponent<BoxCollider2D>(Vector2{1.0f, 1.0f}).SetIsTrigger(true);
    mover.AddComponent<ContactLog>(log);
    body.SetVelocity({1.0f, 0.0f});  // kept until the body enters the world
    GameObject& ball = Ball("ball", {5.0f, 3.0f});
    scene.Start();

    Frames(50);
    // 50 steps of 0.02 s at 1 unit per second.
    EXPECT_NEAR(mover.transform().Position().x, 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mover.transform().Position().y, 0.0f) << "gravity does not pull a kinematic body";
    EXPECT_FALSE(ball.GetComponent<Rigidbody2D>()->IsAwake()) << "the idle ball fell asleep";
    EXPECT_TRUE(log.empty());

    mover.transform().localPosition = {5.0f, 3.0f};  // teleport onto the sleeping ball
    Frames(1);
    // The step starts from the position the game wrote, 5.0, and adds one step of the kept
    // velocity: 5.0 + 1.0 * 0.02 = 5.02. The ball is asleep, so this also shows that a sleeping
    // body is still noticed.
    EXPECT_NEAR(mover.transform().Position().x, 5.02f, 1e-3f)
        << "the body moved on from where the game put it";
    EXPECT_EQ(Count(log, "mover:TriggerEnter:ball"), 1);
    EXPECT_EQ(Count(log, "ball:TriggerEnter:mover"), 1);
}

TEST_F(PhysicsTest, AColliderWithoutABodyFollowsItsObjectWhenAParentMoves) {
    world.SetGravity({0.0f, 0.0f});
    GameObject& player = scene.CreateObject("player");
    GameObject& mouth = scene.CreateObject("mouth", &player);
    mouth.transform().localPosition = {0.0f, 1.0f};
    mouth.AddComponent<BoxCollider2D>(Vector2{1.0f, 0.5f});
    mouth.AddComponent<ContactLog>(log);
    // The food has a body and the mouth has none, so the contact depends on the mouth's collider
    // being placed anew when only its parent's transform changed.
    GameObject& food = Ball("food", {6.0f, 1.0f});
    food.GetComponent<CircleCollider2D>()->SetIsTrigger(true);
    scene.Start();
    Frames(5);
    ASSERT_TRUE(log.empty());

    // Puts the mouth at (6, 1), its own offset (0, 1) added to the player's position, which is
    // exactly where the food is.
    player.transform().localPosition = {6.0f, 0.0f};
    Frames(1);
    EXPECT_EQ(log, (Log{"mouth:TriggerEnter:food", "food:TriggerEnter:mouth"}));
}

TEST_F(PhysicsTest, PolygonCollidersAreConvexWithinBox2DsLimitOrStayOut) {
    std::vector<Vector2> ring;
    // 24 points around a circle of radius 0.5, one every 15 degrees, are far more than the 8
    // corners a Box2D polygon may have. The collider has to thin them out while keeping a shape
    // close to the circle.
    for (int i = 0; i < 24; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 24.0f;
        ring.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
    }
    ring.push_back({0.0f, 0.0f});  // an inner point the hull drops
    GameObject& rock = Ball("rock", {0.0f, 3.0f});
    // The circle Ball adds would otherwise carry the rock, and the landing would say nothing about
    // the polygon.
    rock.GetComponent<CircleCollider2D>()->SetEnabled(false);
    auto& polygon = rock.AddComponent<PolygonCollider2D>(ring);
    EXPECT_LE(polygon.points().size(), 8u);
    EXPECT_GE(polygon.points().size(), 6u);

    GameObject& flat = scene.CreateObject("flat");
    // Three points on one line enclose no area, so there is no polygon to build. The collider must
    // stay out of the world and say so, without stopping the start of the others.
    auto& line = flat.AddComponent<PolygonCollider2D>(std::vector<Vector2>{{0, 0}, {1, 0}, {2, 0}});
    Floor();
    // Set up before Start, because the error is logged when the collider tries to enter the world.
    testsupport::LogCapture capture;
    scene.Start();
    EXPECT_FALSE(line.inWorld());
    EXPECT_EQ(capture.Count(LogLevel::Error, "'flat' has no area"), 1);

    Frames(150);
    EXPECT_TRUE(polygon.inWorld());
    EXPECT_EQ(Count(log, "floor:CollisionEnter:rock"), 1);
    // The tolerance is wider than for a ball since a polygon rests on a flat edge, which is nearer
    // to its centre than its corners: for a regular octagon about 0.46 instead of 0.5.
    EXPECT_NEAR(rock.transform().Position().y, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, ColliderSizeFollowsTheObjectsScale) {
    Floor();
    GameObject& ball = Ball("ball", {0.0f, 4.0f});
    ball.transform().localScale = {2.0f, 2.0f};
    scene.Start();
    Frames(150);
    // 0.5 for the floor's top plus 0.5 * 2 for the scaled radius.
    EXPECT_NEAR(ball.transform().Position().y, 1.5f, 0.03f) << "radius 0.5 scaled by 2";

    // The smaller ball hangs with its underside at 1.0 and drops the last 0.5 to the floor, which
    // accounts for the second enter counted below.
    ball.transform().localScale = {1.0f, 1.0f};
    Frames(100);
    EXPECT_NEAR(ball.transform().Position().y, 1.0f, 0.03f);
    EXPECT_EQ(Count(log, "floor:CollisionEnter:ball"), 2)
        << "a rebuilt shape ends its contact and begins anew";
    EXPECT_EQ(Count(log, "floor:CollisionExit:ball"), 1);
}

// Foods falling past a moving mouth onto the ground, the foods' zones tested by the world itself or through
// Box2D: every notification, in the step it comes in, is the same either way. On the way a food is hidden
// and shown again while it overlaps, another's zone switched off, another destroyed, another taken away by
// the mouth's response to it, and one on a layer the mouth does not meet passes unheard.
Log FoodsPastAMouth(bool direct) {
    Scene scene;
    PhysicsWorld world{scene};
    Log log;
    int step = 0;
    std::vector<GameObject*> foods;
    GameObject* eaten = nullptr;
    class StepLog : public Component, public ContactHandler {
      public:
        // Holds the caller's step counter by reference, so each line carries the step in which it
        // was heard. That number is what lets the two runs be compared step by step.
        StepLog(Log& log, const int& step) : log_(log), step_(step) {}
        std::function<void(Collider2D& other)> onEnter;
        void OnCollisionEnter2D(Collider2D& other) override { Note("CollisionEnter", other); }
        void OnCollisionExit2D(Collider2D& other) override { Note("CollisionExit", other); }
        void OnTriggerEnter2D(Collider2D& other) override {
            Note("TriggerEnter", other);
            // Called after the line is written, so the enter that makes the mouth hide its food is
            // still in the log.
            if (onEnter) onEnter(other);
        }
        void OnTriggerExit2D(Collider2D& other) override { Note("TriggerExit", other); }

      private:
        void Note(const char* kind, Collider2D& other) {
            log_.push_back(std::to_string(step_) + " " + gameObject().name + ":" + kind + ":" +
                           other.gameObject().name);
        }
        Log& log_;
        const int& step_;
    };

    GameObject& mouth = scene.CreateObject("mouth");
    mouth.transform().localPosition = {-1.0f, 0.0f};
    mouth.AddComponent<Rigidbody2D>(BodyType::Kinematic).SetVelocity({0.6f, 0.0f});
    mouth.AddComponent<BoxCollider2D>(Vector2{1.3f, 0.7f}).SetLayers(0x0004, 0x0002);
    mouth.AddComponent<StepLog>(log, step).onEnter = [&](Collider2D& other) {
        // `eaten` is captured by reference and filled in only after the foods exist. While it is
        // null it matches no object.
        if (&other.gameObject() == eaten) eaten->SetActive(false);
    };
    GameObject& ground = scene.CreateObject("ground");
    ground.transform().localPosition = {0.0f, -4.0f};
    ground.AddComponent<BoxCollider2D>(Vector2{12.0f, 1.0f}).SetLayers(0x0008, 0x0002);
    ground.AddComponent<StepLog>(log, step);
    for (int i = 0; i < 7; ++i) {
        GameObject& food = scene.CreateObject("food" + std::to_string(i));
        food.transform().localPosition = {-1.8f + 0.55f * static_cast<float>(i),
                                          2.0f + 0.4f * static_cast<float>(i)};
        auto& body = food.AddComponent<Rigidbody2D>();
        // Without gravity each food falls straight down at its own constant speed, which keeps the
        // scripted steps below in line with the foods' positions.
        body.SetGravityScale(0.0f);
        body.SetVelocity({0.0f, -3.0f - 0.3f * static_cast<float>(i)});
        // Food 6 is on 0x0010, which neither the mouth's nor the ground's mask 0x0002 holds,
        // although its own masks name their layers.
        const std::uint16_t layer = i == 6 ? 0x0010 : 0x0002;
        auto& solid = food.AddComponent<PolygonCollider2D>(
            std::vector<Vector2>{{-0.3f, -0.3f}, {0.3f, -0.25f}, {0.25f, 0.3f}, {-0.3f, 0.25f}});
        // The solid shape meets mouth and ground, the wider zone only the mouth. The ground
        // therefore hears a food when its polygon arrives, not 0.8 ahead of it.
        solid.SetLayers(layer, 0x0004 | 0x0008);
        auto& zone = food.AddComponent<CircleCollider2D>(0.8f);
        zone.SetLayers(layer, 0x0004);
        for (Collider2D* c : {static_cast<Collider2D*>(&solid), static_cast<Collider2D*>(&zone)}) {
            c->SetIsTrigger(true);
            c->SetTestedDirectly(direct);
        }
        food.AddComponent<StepLog>(log, step);
        foods.push_back(&food);
    }
    eaten = foods[4];
    scene.Start();
    // Counts in the variable the listeners refer to; a loop variable of its own would leave every
    // line marked with step 0. The changes are made before the tick, so their notifications carry
    // the same step.
    for (step = 0; step < 160; ++step) {
        // After 38 steps food 0 has come down to about 2.0 - 3.0 * 0.76 = -0.28, level with the
        // mouth, and its zone reaches the mouth's left edge. Hiding it here ends a live overlap,
        // and showing it at step 45 must begin a new one.
        if (step == 38) foods[0]->SetActive(false);
        if (step == 45) foods[0]->SetActive(true);
        if (step == 50) foods[2]->GetComponent<CircleCollider2D>()->SetEnabled(false);
        if (step == 56) scene.DestroyImmediate(*foods[3]);
        scene.Tick(0.02f);
    }
    return log;
}

TEST(PhysicsDirectTriggers, TriggersTestedByTheWorldHearWhatBox2DWouldTellThemInTheSameSteps) {
    const Log throughBox2D = FoodsPastAMouth(false);
    const Log direct = FoodsPastAMouth(true);
    // Box2D's order among different pairs in one step is its own; each pair's story must be the same.
    const auto byPair = [](const Log& log) {
        std::map<std::string, Log> pairs;
        for (const std::string& line : log) {
            const std::size_t space = line.find(' ');
            const std::size_t first = line.find(':');
            const std::size_t last = line.rfind(':');
            // Takes the names out of a line: "38 mouth:TriggerExit:food0" gives self "mouth" and
            // other "food0". Sorting the two files it under "food0+mouth", together with what
            // food0 hears of the mouth.
            std::string self = line.substr(space + 1, first - space - 1);
            std::string other = line.substr(last + 1);
            if (other < self) std::swap(self, other);
            pairs[self + "+" + other].push_back(line);
        }
        return pairs;
    };
    EXPECT_EQ(byPair(direct), byPair(throughBox2D));
    EXPECT_EQ(direct.size(), throughBox2D.size());
    // Searches only the run through Box2D, which is enough because the direct run has just been
    // compared with it. Without these checks two empty logs would also count as equal.
    const auto heard = [&](const std::string& what) {
        return std::any_of(throughBox2D.begin(), throughBox2D.end(),
                           [&](const std::string& line) { return line.find(what) != std::string::npos; });
    };
    // The scene is a real test of both: the mouth and the ground hear foods come and go.
    EXPECT_TRUE(heard("mouth:TriggerEnter:food0"));
    EXPECT_TRUE(heard("mouth:TriggerExit:food0"));
    EXPECT_TRUE(heard("mouth:TriggerEnter:food4"));
    EXPECT_TRUE(heard("ground:TriggerEnter:food1"));
    EXPECT_TRUE(heard("mouth:TriggerExit:food3"));
    EXPECT_FALSE(heard("food6"));
}

TEST(PhysicsWorldLifetime, ComponentsOutliveTheWorldAndTheWorldOutlivesComponents) {
    Scene scene;
    // Held by pointer so that the test can destroy the world while the scene and its components
    // live on.
    auto world = std::make_unique<PhysicsWorld>(scene);
    GameObject& ball = scene.CreateObject("ball");
    auto& body = ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<CircleCollider2D>();
    GameObject& floor = scene.CreateObject("floor");
    floor.transform().localPosition = {0.0f, -1.0f};
    floor.AddComponent<BoxCollider2D>(Vector2{4.0f, 1.0f});
    scene.Start();
    for (int i = 0; i < 40; ++i)
        scene.Tick(0.02f);
    scene.DestroyImmediate(floor);
    EXPECT_EQ(world->bodyCount(), 1);

    world.reset();
    // The components have to learn that the world is gone. From here on the velocity is kept by
    // the component itself, as it is for a body that has not entered a world yet.
    EXPECT_FALSE(body.inWorld());
    body.SetVelocity({1.0f, 2.0f});
    EXPECT_EQ(body.velocity(), (Vector2{1.0f, 2.0f}));
    // Ticks the scene without a world, so nothing the world had hooked into the scene may still be
    // called.
    scene.Tick(0.02f);
    testsupport::LogCapture capture;
    ball.SetActive(false);
    ball.SetActive(true);
    // Showing the ball again makes it look for a world. Two errors are expected, as many as the
    // ball has physics components.
    EXPECT_EQ(capture.Count(LogLevel::Error, "found no physics world"), 2);
}

}  // namespace

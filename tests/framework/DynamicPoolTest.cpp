/*
 * Checks an object pool that clones a template on demand, parks its copies at a far-off position
 * and reuses them. The fixture starts a scene and supplies one template and two possible parents;
 * the tests then follow copies by address through request, return and repeated request. Idle
 * copies are reused before new ones are made, and once the limit is reached the copy longest in
 * use is handed out again.
 */
#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "game/framework/DynamicPoolItem.h"
#include "game/framework/DynamicPoolSO.h"
#include "tests/support/LogCapture.h"

using engine::GameObject;
using engine::LogLevel;
using game::DynamicPoolSO;

namespace {

// Gives the template a component that the component-based request can look up on a copy.
struct Marker : engine::Component {
    int value = 0;
};

class PoolTest : public ::testing::Test {
  protected:
    PoolTest() {
        scene.Start();
        food = &scene.CreateTemplate("food", [](GameObject& root) { root.AddComponent<Marker>(); });
        // Any position other than the parking spot will do: a copy that merely inherited the
        // template's place would fail the Parked check.
        food->transform().localPosition = {1, 2, 0};
        parentA = &scene.CreateObject("a");
        parentB = &scene.CreateObject("b");
        pool.ResetState();
    }

    // Requests a copy of the fixture's template, under the first parent unless another is given.
    // The limit matters just on the first request after a reset.
    GameObject& Get(int limit, GameObject* parent = nullptr) {
        return pool.GetObjectFromPool(*food, &(parent ? parent : parentA)->transform(), limit);
    }

    // Compares exactly, which works because 9999 and 0 have exact float values.
    static bool Parked(const GameObject& o) {
        const engine::Vector3 p = o.transform().Position();
        return p.x == 9999.0f && p.y == 9999.0f && p.z == 0.0f;
    }

    engine::Scene scene;
    DynamicPoolSO pool;
    GameObject* food = nullptr;
    GameObject* parentA = nullptr;
    GameObject* parentB = nullptr;
};

}  // namespace

// A new copy is handed out active but still at the parking position, so placing it is left to the
// caller.
TEST_F(PoolTest, FirstRequestMakesATaggedParkedActiveCopy) {
    GameObject& copy = Get(100);
    EXPECT_NE(&copy, food);
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_EQ(copy.parent(), parentA);
    EXPECT_TRUE(Parked(copy));
    const auto* item = copy.GetComponent<game::DynamicPoolItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->poolID().size(), 16u);
    EXPECT_EQ(food->GetComponent<game::DynamicPoolItem>(), nullptr) << "the template itself stays unmarked";
    EXPECT_EQ(pool.FindPool(*food)->CopyCount(), 1u);
}

TEST_F(PoolTest, ReturnedCopyComesBackUnderTheNewParent) {
    GameObject& first = Get(100);
    pool.ReturnObjectToPool(first);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_TRUE(Parked(first));
    GameObject& again = Get(100, parentB);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.parent(), parentB);
    EXPECT_EQ(pool.FindPool(*food)->CopyCount(), 1u);
}

// The sixth request exceeds the limit of 5 and gets copy 0, which stays under its old parent
// although another was asked for. A returned copy, by contrast, moves to the requested parent.
TEST_F(PoolTest, AtTheLimitTheLongestInUseIsHandedOutAgain) {
    std::vector<GameObject*> copies;
    for (int i = 0; i < 5; ++i)
        copies.push_back(&Get(5));
    GameObject& sixth = Get(5, parentB);
    EXPECT_EQ(&sixth, copies[0]);
    EXPECT_TRUE(sixth.activeSelf());
    EXPECT_EQ(sixth.parent(), parentA) << "a recycled copy keeps its parent";
    EXPECT_EQ(&Get(5), copies[1]) << "the first copy moved to the end of the in-use list";
    EXPECT_EQ(pool.FindPool(*food)->CopyCount(), 5u);
}

TEST_F(PoolTest, LimitsBelowOneMeanOneAndOnlyTheFirstLimitCounts) {
    for (int limit : {0, -3}) {
        // Drops the pool of the previous round, so the new limit is again the first one seen.
        pool.ResetState();
        GameObject& only = Get(limit);
        EXPECT_EQ(&Get(100), &only);
        EXPECT_EQ(pool.FindPool(*food)->countLimitation(), 1);
    }
}

// Idle copies are taken from the end: returning a, b, c and asking three times gives c, b, a.
TEST_F(PoolTest, ReturnAllHandsOutInReverseOrderNext) {
    GameObject& a = Get(100);
    GameObject& b = Get(100);
    GameObject& c = Get(100);
    pool.ReturnAllObjectsToPool(*food);
    EXPECT_EQ(pool.FindPool(*food)->InUseCount(), 0u);
    EXPECT_EQ(&Get(100), &c);
    EXPECT_EQ(&Get(100), &b);
    EXPECT_EQ(&Get(100), &a);
}

TEST_F(PoolTest, ForeignObjectsAndUnknownTemplatesAreRefused) {
    testsupport::LogCapture log;
    GameObject& stranger = scene.CreateObject("stranger");
    pool.ReturnObjectToPool(stranger);
    EXPECT_EQ(log.Count(LogLevel::Error, "Not pool object, unable to return to pool: stranger"), 1);
    EXPECT_TRUE(stranger.activeSelf());

    GameObject& never = scene.CreateTemplate("never", [](GameObject&) {});
    // Returning the copies of a template that was not requested before must not create a pool for
    // it.
    pool.ReturnAllObjectsToPool(never);
    EXPECT_EQ(pool.FindPool(never), nullptr);
}

TEST_F(PoolTest, ReturningAnIdleCopyTwiceNeverGivesItToTwoUsers) {
    GameObject& a = Get(100);
    pool.ReturnObjectToPool(a);
    // If the second return were recorded, the idle list would hold the copy twice and the next two
    // requests would both get it. Instead the second request makes a new copy, hence a count of 2.
    pool.ReturnObjectToPool(a);
    GameObject& first = Get(100);
    GameObject& second = Get(100);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(pool.FindPool(*food)->CopyCount(), 2u);
}

// Passing a component selects its object as the template and yields the matching component of the
// copy; returning that component deactivates the copy's whole object.
TEST_F(PoolTest, ComponentRequestsReturnTheCopysComponent) {
    Marker& tmpl = *food->GetComponent<Marker>();
    Marker& copy = pool.GetObjectFromPool(tmpl, &parentA->transform(), 10);
    EXPECT_NE(&copy, &tmpl);
    EXPECT_EQ(copy.gameObject().sourceTemplate(), food);
    pool.ReturnObjectToPool(copy);
    EXPECT_FALSE(copy.gameObject().activeSelf());
}

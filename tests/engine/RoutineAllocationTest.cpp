#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <map>
#include <string>
#include <unordered_map>

#include "engine/NodeStock.h"
#include "engine/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

// Counts every global operator new of this test program, so a test can assert that a stretch allocates
// nothing.
namespace {
std::atomic<std::size_t> g_allocations{0};
}

// For the other tests of this program that count what a stretch asks of the heap.
std::size_t OperatorNewCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for a size of 0, which would read here as running out of memory, so
    // at least one byte is asked for.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

class Waiter : public engine::Component {
  public:
    engine::Routine Twice() {
        co_await engine::WaitSeconds(0.01);
        co_await engine::WaitSeconds(0.01);
    }
};

TEST(RoutineAllocations, WarmSchedulerStartsResumesAndFinishesWithoutTheHeap) {
    engine::Scene scene;
    Waiter& waiter = scene.CreateObject("w").AddComponent<Waiter>();
    scene.Start();
    auto cycle = [&] {
        for (int i = 0; i < 3; ++i)
            waiter.StartRoutine(waiter.Twice());
        for (int f = 0; f < 3; ++f)
            scene.Tick(0.02f);
    };
    // Each cycle has three routines in flight, each waiting 0.01 s twice; three ticks of 0.02 s
    // finish them, so the next cycle starts with none active.
    for (int warm = 0; warm < 3; ++warm)
        cycle();
    ASSERT_EQ(scene.routines().ActiveCount(), 0u);

    const std::size_t before = g_allocations.load();
    for (int i = 0; i < 10; ++i)
        cycle();
    EXPECT_EQ(g_allocations.load() - before, 0u);
    EXPECT_EQ(scene.routines().ActiveCount(), 0u);
}

// More routines at once than ever before are made on the heap when they start; their finishing, which keeps
// them for later starts, asks for nothing.
TEST(RoutineAllocations, RoutinesFinishingAfterANewHighAllocateNothing) {
    engine::Scene scene;
    Waiter& waiter = scene.CreateObject("w").AddComponent<Waiter>();
    scene.Start();
    for (int most : {3, 20, 70}) {
        for (int i = 0; i < most; ++i)
            waiter.StartRoutine(waiter.Twice());
        ASSERT_EQ(scene.routines().ActiveCount(), static_cast<std::size_t>(most));
        const std::size_t before = g_allocations.load();
        for (int f = 0; f < 3; ++f)
            scene.Tick(0.02f);
        EXPECT_EQ(g_allocations.load() - before, 0u) << most << " routines finishing";
        EXPECT_EQ(scene.routines().ActiveCount(), 0u);
    }
}

// Maps whose entries come and go all through play (contacts, sounds in flight) stop allocating once they
// have held their most entries, whichever keys come back.
template <class Map>
void ExpectNodesReused() {
    Map map;
    engine::NodeStock<Map> stock;
    for (int i = 0; i < 8; ++i)
        stock.Put(map, i, "value " + std::to_string(i));
    EXPECT_EQ(map.at(3), "value 3");
    stock.Put(map, 3, "again");  // an entry already there is assigned, not doubled
    EXPECT_EQ(map.size(), 8u);
    EXPECT_EQ(map.at(3), "again");
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(stock.Erase(map, i));
    EXPECT_FALSE(stock.Erase(map, 3));
    EXPECT_TRUE(map.empty());

    const std::size_t before = g_allocations.load();
    for (int round = 0; round < 50; ++round) {
        // Keys differ in every round, 16 to 23 in round 2, so reuse cannot depend on an old key
        // coming back.
        for (int i = 0; i < 8; ++i)
            stock.Put(map, round * 8 + i, "short");
        EXPECT_EQ(map.size(), 8u);
        EXPECT_EQ(map.count(round * 8 + 5), 1u);
        // The iterator steps on before its entry is erased, so it is not left on a removed node.
        for (auto it = map.begin(); it != map.end();)
            stock.Erase(map, it++);
    }
    EXPECT_EQ(g_allocations.load() - before, 0u);
}

TEST(NodeStockAllocations, MapsRefilledThroughTheStockReuseTheirNodes) {
    ExpectNodesReused<std::map<int, std::string>>();
    ExpectNodesReused<std::unordered_map<int, std::string>>();
}

// Each new most of entries costs its nodes when they go in; taking the entries out again costs nothing, and
// nodes made ahead cover the first insertions.
TEST(NodeStockAllocations, ErasingAfterANewMostAndInsertingIntoAReserveAllocateNothing) {
    using Map = std::map<int, int>;
    Map map;
    engine::NodeStock<Map> stock;
    for (int most : {1, 5, 17, 100}) {
        for (int i = 0; i < most; ++i)
            stock.Put(map, i, i);
        const std::size_t before = g_allocations.load();
        for (auto it = map.begin(); it != map.end();)
            stock.Erase(map, it++);
        EXPECT_EQ(g_allocations.load() - before, 0u) << most << " entries erased";
    }

    Map reserved;
    engine::NodeStock<Map> ahead;
    ahead.Reserve(32);
    EXPECT_EQ(ahead.stocked(), 32u);
    const std::size_t before = g_allocations.load();
    for (int i = 0; i < 32; ++i)
        ahead.Put(reserved, 1000 - i, i);
    for (auto it = reserved.begin(); it != reserved.end();)
        ahead.Erase(reserved, it++);
    EXPECT_EQ(g_allocations.load() - before, 0u);
    ahead.Put(reserved, 7, 70);
    EXPECT_EQ(reserved.size(), 1u);
    EXPECT_EQ(reserved.at(7), 70);  // a node made ahead holds the key and value it is given
}

// A trigger the world tests itself, switched off and on again (a food's near-miss zone at each near miss) or
// hidden and shown with its object (a pooled food), keeps its shape's room: no allocation once warm.
TEST(PhysicsAllocations, ADirectTriggerSwitchedOffAndOnOrHiddenAndShownAllocatesNothing) {
    engine::Scene scene;
    engine::PhysicsWorld world{scene};
    engine::GameObject& mouth = scene.CreateObject("mouth");
    mouth.AddComponent<engine::BoxCollider2D>(engine::Vector2{1.0f, 1.0f});
    engine::GameObject& food = scene.CreateObject("food");
    food.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
    auto& zone = food.AddComponent<engine::CircleCollider2D>(0.8f);
    zone.SetIsTrigger(true);
    zone.SetTestedDirectly(true);
    scene.Start();
    const auto cycle = [&] {
        zone.SetEnabled(false);
        scene.Tick(0.02f);
        zone.SetEnabled(true);
        scene.Tick(0.02f);
        food.SetActive(false);
        scene.Tick(0.02f);
        food.SetActive(true);
        scene.Tick(0.02f);
    };
    for (int warm = 0; warm < 3; ++warm)
        cycle();
    ASSERT_TRUE(zone.inWorld());
    const std::size_t before = g_allocations.load();
    for (int i = 0; i < 10; ++i)
        cycle();
    EXPECT_EQ(g_allocations.load() - before, 0u);
    EXPECT_TRUE(zone.inWorld());
}

}  // namespace

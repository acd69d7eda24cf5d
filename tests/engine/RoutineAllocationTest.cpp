#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Scene.h"

// Counts every global operator new of this test program, so a test can assert that a stretch allocates
// nothing.
namespace {
std::atomic<std::size_t> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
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
    for (int warm = 0; warm < 3; ++warm)
        cycle();
    ASSERT_EQ(scene.routines().ActiveCount(), 0u);

    const std::size_t before = g_allocations.load();
    for (int i = 0; i < 10; ++i)
        cycle();
    EXPECT_EQ(g_allocations.load() - before, 0u);
    EXPECT_EQ(scene.routines().ActiveCount(), 0u);
}

}  // namespace

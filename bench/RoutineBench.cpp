// A timed routine's whole life (start, one resume, finish) as the frame loop drives it, with the heap
// allocations it makes once the frame pool and the scheduler's lists are warm.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace {

constexpr float FRAME = 0.02f;

class Runner : public engine::Component {
  public:
    int finished = 0;
    engine::Routine Timed() {
        co_await engine::WaitSeconds(0.01);
        co_await engine::WaitSeconds(0.01);
        ++finished;
    }
};

// `concurrent` routines share each frame, as the spawner, HUD and menus do during play.
void BM_TimedRoutine(benchmark::State& state) {
    const int concurrent = static_cast<int>(state.range(0));
    engine::Scene scene;
    Runner& runner = scene.CreateObject("runner").AddComponent<Runner>();
    scene.Start();
    auto life = [&] {
        for (int i = 0; i < concurrent; ++i)
            runner.StartRoutine(runner.Timed());
        scene.Tick(FRAME);  // resumes to the second wait
        scene.Tick(FRAME);  // finishes
    };
    for (int warm = 0; warm < 4; ++warm)
        life();
    const auto poolBefore = engine::GetRoutineFramePoolStats();
    bench::AllocationScope allocations;
    for (auto _ : state)
        life();
    const double routines = static_cast<double>(state.iterations()) * concurrent;
    state.counters["allocs_per_routine"] =
        benchmark::Counter(static_cast<double>(allocations.Count()) / routines);
    state.counters["pool_heap_frames"] = benchmark::Counter(
        static_cast<double>(engine::GetRoutineFramePoolStats().heapAllocations - poolBefore.heapAllocations));
    state.counters["routines_per_second"] = benchmark::Counter(routines, benchmark::Counter::kIsRate);
    if (runner.finished != (4 + static_cast<int>(state.iterations())) * concurrent)
        state.SkipWithError("lost");
}

}  // namespace

BENCHMARK(BM_TimedRoutine)->Arg(1)->Arg(16);

BENCHMARK_MAIN();

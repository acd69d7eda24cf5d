// A pooled hand-out and return against making and destroying the same scene object each time.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "engine/Scene.h"
#include "game/framework/DynamicPoolSO.h"

namespace {

template <int N>
struct Part : engine::Component {
    float values[8] = {};
};

// Shaped like a falling food: a root with sprite, body, collider and behaviour, and a near-miss sensor child.
void BuildFood(engine::GameObject& root) {
    root.AddComponent<Part<0>>();
    root.AddComponent<Part<1>>();
    root.AddComponent<Part<2>>();
    root.AddComponent<Part<3>>();
    engine::GameObject& child = root.scene().CreateObject("nearMiss", &root);
    child.AddComponent<Part<4>>();
}

void BM_PoolHandOutAndReturn(benchmark::State& state) {
    engine::Scene scene;
    scene.Start();
    engine::GameObject& tmpl = scene.CreateTemplate("food", BuildFood);
    engine::GameObject& parent = scene.CreateObject("foods");
    game::DynamicPoolSO pool;
    pool.ResetState();
    pool.ReturnObjectToPool(pool.GetObjectFromPool(tmpl, &parent.transform(), 100));  // warm
    bench::AllocationScope allocations;
    for (auto _ : state) {
        engine::GameObject& copy = pool.GetObjectFromPool(tmpl, &parent.transform(), 100);
        benchmark::DoNotOptimize(&copy);
        pool.ReturnObjectToPool(copy);
    }
    state.counters["allocs_per_op"] =
        benchmark::Counter(static_cast<double>(allocations.Count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoolHandOutAndReturn);

void BM_InstantiateAndDestroy(benchmark::State& state) {
    engine::Scene scene;
    scene.Start();
    engine::GameObject& tmpl = scene.CreateTemplate("food", BuildFood);
    engine::GameObject& parent = scene.CreateObject("foods");
    bench::AllocationScope allocations;
    for (auto _ : state) {
        engine::GameObject& copy = scene.Instantiate(tmpl, &parent);
        copy.SetActive(true);
        benchmark::DoNotOptimize(&copy);
        scene.DestroyImmediate(copy);
    }
    state.counters["allocs_per_op"] =
        benchmark::Counter(static_cast<double>(allocations.Count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InstantiateAndDestroy);

}  // namespace

BENCHMARK_MAIN();

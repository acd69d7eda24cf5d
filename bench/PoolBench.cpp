// A pooled hand-out and return against making and destroying the same scene object each time.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/FoodCollection.h"
#include "game/framework/FoodModel.h"
#include "game/gameplay/FoodTemplate.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"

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

// The game's own falling food: sprite renderer, dynamic body, fitted polygon, near-miss sensor, behaviour,
// with its body entering and leaving the physics world on every activation.
struct RealFood {
    engine::Scene scene;
    engine::PhysicsWorld physics{scene};
    game::FoodCollection foods;
    game::LevelCollection levels;
    game::GameStateSO state{foods, levels};
    game::DynamicPoolSO pool;
    game::FoodModel model;
    engine::GameObject* tmpl = nullptr;
    engine::GameObject* parent = nullptr;

    RealFood() {
        model.id = 1;
        model.bodySize = 1.0f;
        game::FoodLook look;
        look.outline = {{-0.4f, -0.45f}, {0.45f, -0.3f}, {0.5f, 0.2f}, {0.1f, 0.5f}, {-0.45f, 0.3f}};
        tmpl = &game::BuildFoodTemplate(scene, look, model, {.dynamicPoolSO = pool, .gameStateSO = state});
        parent = &scene.CreateObject("foods");
        scene.Start();
        pool.ResetState();
    }
    ~RealFood() { scene.DestroyAll(); }
};

// Round trips between two physics steps: one (a frame that hands out one food) or sixteen (the step's share
// nearly gone, so the figure is the round trip's own cost). The step is needed: it also empties Box2D's move
// buffer, which every body that enters the world adds to.
void BM_PoolRealFood(benchmark::State& state) {
    RealFood f;
    f.pool.ReturnObjectToPool(f.pool.GetObjectFromPool(*f.tmpl, &f.parent->transform(), 100));
    const int perStep = static_cast<int>(state.range(0));
    bench::AllocationScope allocations;
    for (auto _ : state) {
        for (int i = 0; i < perStep; ++i) {
            engine::GameObject& copy = f.pool.GetObjectFromPool(*f.tmpl, &f.parent->transform(), 100);
            benchmark::DoNotOptimize(&copy);
            f.pool.ReturnObjectToPool(copy);
        }
        f.physics.FixedStep(0.02f);
    }
    state.SetItemsProcessed(state.iterations() * perStep);
    state.counters["allocs_per_op"] = benchmark::Counter(static_cast<double>(allocations.Count()) / perStep,
                                                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoolRealFood)->Arg(1)->Arg(16)->ArgNames({"per_step"});

void BM_InstantiateRealFood(benchmark::State& state) {
    RealFood f;
    const int perStep = static_cast<int>(state.range(0));
    bench::AllocationScope allocations;
    for (auto _ : state) {
        for (int i = 0; i < perStep; ++i) {
            engine::GameObject& copy = f.scene.Instantiate(*f.tmpl, f.parent);
            copy.SetActive(true);
            benchmark::DoNotOptimize(&copy);
            f.scene.DestroyImmediate(copy);
        }
        f.physics.FixedStep(0.02f);
    }
    state.SetItemsProcessed(state.iterations() * perStep);
    state.counters["allocs_per_op"] = benchmark::Counter(static_cast<double>(allocations.Count()) / perStep,
                                                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InstantiateRealFood)->Arg(1)->Arg(16)->ArgNames({"per_step"});

// The physics step both loops above take once per round trip, alone: what the pool cannot save.
void BM_RealFoodWorldStep(benchmark::State& state) {
    RealFood f;
    for (auto _ : state)
        f.physics.FixedStep(0.02f);
}
BENCHMARK(BM_RealFoodWorldStep);

}  // namespace

BENCHMARK_MAIN();

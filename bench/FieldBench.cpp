// One update frame of the real game (input, scene, routines, physics steps, layout; nothing drawn) with N
// foods falling over the field: how the cost grows with the foods. Each food is the game's own, from its
// pool, falling at stage 100's rate; one that nears the mouth starts again at the top, so the count stays
// N. The mouth and the ground are in the world as in a round. BM_FieldWithFoodsInWindow draws the same
// frames in a window (under Xvfb in ./dev bench) of the game's 540×960 or a phone's size, with the floor
// frame of that size beside them.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/EditTimeData.h"
#include "app/GameRuntime.h"
#include "app/SharedAssets.h"
#include "bench/AllocationCounter.h"
#include "bench/FloorFrame.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/gameplay/Food.h"

namespace {

constexpr float DROP_RATE = 10.0f;  // stage 100 and above

void RunField(benchmark::State& state, bool windowed, int windowWidth = 540) {
    const auto foods = static_cast<int>(state.range(0));
    const int windowHeight = windowWidth * 16 / 9;
    const auto profile =
        std::filesystem::temp_directory_path() / ("chompchain-bench-field-" + std::to_string(getpid()));
    std::filesystem::remove_all(profile);
    app::GameRuntime::Config config;
    config.dataDir = CHOMPCHAIN_BENCH_DATA_DIR;
    config.profileDir = profile.string();
    config.seed = 5;
    config.headless = !windowed;
    // Fixed 1/60 s frames, so the physics steps as in play whatever drawing takes; no wait for the refresh.
    config.fixedFrameSeconds = 1.0f / 60.0f;
    config.vsync = false;
    auto created = app::GameRuntime::Create(config);
    if (!created) {
        state.SkipWithError(("the game did not start: " + created.error().message).c_str());
        return;
    }
    std::unique_ptr<app::GameRuntime> runtime = std::move(*created);
    if (windowed && windowWidth != 540) SDL_SetWindowSize(runtime->window().sdl(), windowWidth, windowHeight);
    runtime->Step(windowed);
    app::SharedAssets& a = *runtime->assets();
    a.startGameEvent.Raise();  // a round, so the character and the field are as in play
    runtime->Step(windowed);

    engine::Random rng(9);
    const auto& kinds = a.data.foodCollection.Array();
    engine::GameObject& field = runtime->scene().CreateObject("BenchField");
    std::vector<std::pair<game::Food*, std::int64_t>> falling;
    for (int i = 0; i < foods; ++i) {
        const game::FoodModel& model = kinds[static_cast<std::size_t>(i) % kinds.size()];
        engine::GameObject& copy = a.dynamicPoolSO.GetObjectFromPool(*model.food, &field.transform(), 1000);
        auto* food = copy.GetComponent<game::Food>();
        food->Init(model.id, {rng.Range(-2.5f, 2.5f), rng.Range(-2.0f, 4.5f)}, DROP_RATE, 1000.0f);
        falling.push_back({food, model.id});
    }
    const auto recycle = [&] {
        for (const auto& [food, id] : falling)
            if (food->gameObject().transform().Position().y < -2.5f)
                food->Init(id, {rng.Range(-2.5f, 2.5f), 4.5f}, DROP_RATE, 1000.0f);
    };
    for (int i = 0; i < 60; ++i) {
        recycle();
        runtime->Step(windowed);
    }
    int inPlay = 0;
    for (int i = 0; i < field.childCount(); ++i)
        if (field.GetChild(i)->activeInHierarchy()) ++inPlay;
    const auto* world = runtime->scene().GetSystem<engine::PhysicsWorld>();
    state.counters["in_play"] = inPlay;
    state.counters["bodies"] = world ? world->bodyCount() : -1;

    std::vector<double> frameMs;
    frameMs.reserve(1 << 16);
    std::size_t allocations = 0;
    // Frames with the round on. Nobody taps, so the round stays under its tutorial (the screen dimmed, the
    // countdown not started) and no food is eaten: the frames drawn are the field's under that overlay.
    std::size_t inRound = 0;
    for (auto _ : state) {
        state.PauseTiming();
        recycle();
        if (a.gameStateSO.currentGameState == game::GameState::InGame) ++inRound;
        state.ResumeTiming();
        const std::size_t before = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        runtime->Step(windowed);
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        allocations += bench::AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::size_t>(frameMs.size(), 1));
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["p99_ms"] = frameMs[frameMs.size() * 99 / 100];
    state.counters["foods"] = foods;
    state.counters["in_round_frames"] = static_cast<double>(inRound);
    state.counters["kept_copies"] = static_cast<double>(runtime->window().renderer().keptCopyCount());
    if (windowed) {
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(runtime->window().renderer().sdl(), &w, &h);
        state.counters["output_width"] = w;
        state.counters["output_height"] = h;
    }
    runtime.reset();
    std::filesystem::remove_all(profile);
    if (windowed) bench::AddFloorFrame(state, windowWidth, windowHeight);
}

void BM_FieldWithFoods(benchmark::State& state) {
    RunField(state, false);
}

void BM_FieldWithFoodsInWindow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (./dev bench runs this under Xvfb)");
        return;
    }
    SDL_setenv("SDL_VIDEODRIVER", "x11", 1);
    RunField(state, true, static_cast<int>(state.range(1)));
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
}

}  // namespace

// Foods and the window's width (its height 16:9): the game's window, a phone's 1080×1920 and 1440×2560.
BENCHMARK(BM_FieldWithFoodsInWindow)
    ->Args({100, 540})
    ->Args({200, 540})
    ->Args({400, 540})
    ->Args({100, 1080})
    ->Args({100, 1440})
    ->ArgNames({"foods", "width"})
    ->Iterations(1200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldWithFoods)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(1200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

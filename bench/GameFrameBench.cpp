// Whole frames of the real game at stage 100 (the fastest drop rate), played by the autoplay bot, headless.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "app/GameRuntime.h"
#include "app/SharedAssets.h"
#include "bench/AllocationCounter.h"
#include "engine/Scene.h"

namespace {

std::unique_ptr<app::GameRuntime> StartAtStage100(const std::filesystem::path& profile) {
    app::GameRuntime::Config config;
    config.dataDir = CHOMPCHAIN_BENCH_DATA_DIR;
    config.profileDir = profile.string();
    config.seed = 11;
    std::string error;
    {
        // A first run writes a profile that has reached stage 100; the second opens on it.
        auto first = app::GameRuntime::Create(config, error);
        if (!first) return nullptr;
        first->Step(false);
        first->assets()->playerPrefSO.userModel().unlocked_stage = 100;
        first->assets()->playerPrefSO.SaveUserInPlayerPref();
    }
    config.autoplay = true;
    return app::GameRuntime::Create(config, error);
}

void BM_GameFrameAtStage100(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    const auto profile =
        std::filesystem::temp_directory_path() / ("chompchain-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(profile);
    auto runtime = StartAtStage100(profile);
    if (!runtime) {
        state.SkipWithError("the game did not start");
        return;
    }
    // Warm up: the first round is under way and the pools have made their copies.
    for (int i = 0; i < 60 * 20; ++i)
        runtime->Step(draw);

    std::vector<double> frameMs;
    frameMs.reserve(1 << 16);
    // The frames of play alone (the food falling, nothing over it), apart from the menus between rounds.
    std::vector<double> inRoundMs;
    inRoundMs.reserve(1 << 16);
    std::size_t allocations = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        const bool playing = runtime->assets()->gameStateSO.currentGameState == game::GameState::InGame;
        const std::size_t before = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        runtime->Step(draw);
        const auto end = std::chrono::steady_clock::now();
        allocations += bench::AllocationCount() - before;
        ++frames;
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        if (frameMs.size() < frameMs.capacity()) frameMs.push_back(ms);
        if (playing && inRoundMs.size() < inRoundMs.capacity()) inRoundMs.push_back(ms);
    }
    std::sort(frameMs.begin(), frameMs.end());
    if (!frameMs.empty()) {
        state.counters["median_ms"] = frameMs[frameMs.size() / 2];
        state.counters["p99_ms"] = frameMs[frameMs.size() * 99 / 100];
        state.counters["worst_ms"] = frameMs.back();
    }
    std::sort(inRoundMs.begin(), inRoundMs.end());
    if (!inRoundMs.empty()) {
        state.counters["in_round_frames"] = static_cast<double>(inRoundMs.size());
        state.counters["in_round_median_ms"] = inRoundMs[inRoundMs.size() / 2];
        state.counters["in_round_p99_ms"] = inRoundMs[inRoundMs.size() * 99 / 100];
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::size_t>(frames, 1));
    state.counters["stage"] = runtime->assets()->gameStateSO.currentStage + 1;
    runtime.reset();
    std::filesystem::remove_all(profile);
}
BENCHMARK(BM_GameFrameAtStage100)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"draw"})
    ->Iterations(3600)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

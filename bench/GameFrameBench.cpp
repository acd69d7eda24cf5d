// Whole frames of the real game at stage 100 (the fastest drop rate), played by the autoplay bot: headless at
// the canvas's 1080×1920, and in the game's 540×960 window (under Xvfb where there is no display: ./dev bench
// starts one).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/GameRuntime.h"
#include "app/SharedAssets.h"
#include "bench/AllocationCounter.h"
#include "bench/FloorFrame.h"
#include "engine/PreferenceStore.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"

namespace {

std::unique_ptr<app::GameRuntime> StartAtStage100(const std::filesystem::path& profile, bool windowed) {
    app::GameRuntime::Config config;
    config.headless = !windowed;
    // A 60 Hz frame's worth of play each frame, however long drawing it takes: every renderer plays the same
    // frames (with the clock's time a faster renderer would measure mostly the menus before the first round).
    config.fixedFrameSeconds = 1.0f / 60.0f;
    // No wait for the display's refresh: the time is the frame's own work.
    config.vsync = false;
    config.dataDir = CHOMPCHAIN_BENCH_DATA_DIR;
    config.profileDir = profile.string();
    config.seed = 11;
    {
        // A first run writes a profile that has reached stage 100; the second opens on it.
        auto created = app::GameRuntime::Create(config);
        if (!created) return nullptr;
        app::GameRuntime& first = **created;
        first.Step(false);
        first.assets()->playerPrefSO.userModel().unlocked_stage = 100;
        first.assets()->playerPrefSO.SaveUserInPlayerPref();
    }
    config.autoplay = true;
    auto created = app::GameRuntime::Create(config);
    return created ? std::move(*created) : nullptr;
}

// The profile's saves, and any other write to the profile's store, so far.
std::uint64_t SavesSoFar(app::GameRuntime& runtime) {
    return runtime.assets()->playerPrefSO.SaveCount() + runtime.store().committedTransactions();
}

void RunFrames(benchmark::State& state, bool draw, bool windowed) {
    const auto profile =
        std::filesystem::temp_directory_path() / ("chompchain-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(profile);
    auto runtime = StartAtStage100(profile, windowed);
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
    // The profile is saved at a level's end and on a few taps (a setting, the review prompt's answer), and a
    // pool makes a copy when play needs more of a thing at once than ever before: those frames' allocations
    // are told apart.
    std::size_t saveFrames = 0;
    std::size_t saveAllocations = 0;
    std::size_t growthFrames = 0;
    std::size_t growthAllocations = 0;
    std::size_t inRoundAllocations = 0;
    for (auto _ : state) {
        const bool playing = runtime->assets()->gameStateSO.currentGameState == game::GameState::InGame;
        const std::uint64_t saves = SavesSoFar(*runtime);
        const std::size_t copies = runtime->assets()->dynamicPoolSO.GetTotals().copies;
        const std::size_t before = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        runtime->Step(draw);
        const auto end = std::chrono::steady_clock::now();
        const std::size_t made = bench::AllocationCount() - before;
        if (SavesSoFar(*runtime) != saves) {
            ++saveFrames;
            saveAllocations += made;
        } else if (runtime->assets()->dynamicPoolSO.GetTotals().copies != copies) {
            ++growthFrames;
            growthAllocations += made;
        } else {
            allocations += made;
            ++frames;
            // A frame that ends the round opens its menus: not counted as play.
            if (playing && runtime->assets()->gameStateSO.currentGameState == game::GameState::InGame)
                inRoundAllocations += made;
        }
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
    state.counters["in_round_allocs"] = static_cast<double>(inRoundAllocations);
    state.counters["save_frames"] = static_cast<double>(saveFrames);
    state.counters["pool_growth_frames"] = static_cast<double>(growthFrames);
    state.counters["allocs_per_growth_frame"] =
        static_cast<double>(growthAllocations) / static_cast<double>(std::max<std::size_t>(growthFrames, 1));
    state.counters["allocs_per_save_frame"] =
        static_cast<double>(saveAllocations) / static_cast<double>(std::max<std::size_t>(saveFrames, 1));
    state.counters["stage"] = runtime->assets()->gameStateSO.currentStage + 1;
    SDL_RendererInfo info{};
    if (windowed && SDL_GetRendererInfo(runtime->window().renderer().sdl(), &info) == 0)
        state.SetLabel(info.name);
    runtime.reset();
    std::filesystem::remove_all(profile);
}

void BM_GameFrameAtStage100(benchmark::State& state) {
    RunFrames(state, state.range(0) != 0, false);
}

// The window's frames as a player's machine without a graphics card draws them (with no graphics device the
// game draws with SDL's software renderer; SDL_RENDER_DRIVER=opengl measures OpenGL on the CPU's rasteriser;
// the label names the renderer).
void BM_GameFrameInWindow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (./dev bench runs this under Xvfb)");
        return;
    }
    SDL_setenv("SDL_VIDEODRIVER", "x11", 1);
    RunFrames(state, true, true);
    bench::AddFloorFrame(state, 540, 960);
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
}
BENCHMARK(BM_GameFrameInWindow)->Iterations(3600)->Unit(benchmark::kMillisecond);

// Ten minutes of play at 60 frames a second, simulated only: what steady play asks of the heap once the
// pools are warm.
void BM_TenMinutesOfPlay(benchmark::State& state) {
    RunFrames(state, false, false);
}
BENCHMARK(BM_TenMinutesOfPlay)->Iterations(60 * 60 * 10)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_GameFrameAtStage100)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"draw"})
    ->Iterations(3600)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Start-up of the game in its window to its first drawn frames and out again (`chompchain --frames 2`),
// beside a bare SDL program that opens the same window, typeface and audio device and draws one frame
// (bench/bare/BareStart.cpp), in the same run. Wall time per start; needs a display (./dev bench starts
// Xvfb).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs a program to its end; false when it could not start or failed.
bool RunToEnd(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_StartUp(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (./dev bench runs this under Xvfb)");
        return;
    }
    // A real window, as the player's; the built sounds kept in a cache folder of this run, filled first.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const auto dir =
        std::filesystem::temp_directory_path() / ("chompchain-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    const bool game = state.range(0) != 0;
    const std::vector<std::string> args = game ? std::vector<std::string>{CHOMPCHAIN_GAME_BINARY,
                                                                          "--frames",
                                                                          "2",
                                                                          "--data-dir",
                                                                          CHOMPCHAIN_BENCH_DATA_DIR,
                                                                          "--profile-dir",
                                                                          (dir / "profile").string()}
                                               : std::vector<std::string>{CHOMPCHAIN_BARE_START_BINARY};
    if (!RunToEnd(args)) {
        state.SkipWithError("the program failed");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!RunToEnd(args)) {
            state.SkipWithError("the program failed");
            break;
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["best_ms"] = ms.front();
        state.counters["worst_ms"] = ms.back();
    }
    std::filesystem::remove_all(dir);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->ArgNames({"game"})->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Start-up of the game in its window to the first shown frame of its start menu with its buttons
// (`chompchain --until-start-menu`), beside a bare SDL program that opens the same window, renderer, hints,
// typeface and audio device and shows one frame (bench/bare/BareStart.cpp), in the same run. Each program
// says on stdout when its frame is shown: the start is timed from the spawn to that line, the exit from that
// line to the program's end. Needs a display (./dev bench starts Xvfb).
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

using Clock = std::chrono::steady_clock;

// Runs a program to its end, noting when it printed its first line; false when it could not start, printed
// nothing or failed.
bool RunToEnd(const std::vector<std::string>& args, Clock::time_point& shown, Clock::time_point& ended) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    bool said = false;
    char c = 0;
    while (spawned && read(out[0], &c, 1) == 1) {
        if (c == '\n' && !said) {
            shown = Clock::now();
            said = true;
        }
    }
    close(out[0]);
    if (!spawned) return false;
    int status = 0;
    waitpid(child, &status, 0);
    ended = Clock::now();
    return said && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    const std::vector<std::string> args =
        game ? std::vector<std::string>{CHOMPCHAIN_GAME_BINARY, "--until-start-menu",
                                        "--data-dir",           CHOMPCHAIN_BENCH_DATA_DIR,
                                        "--profile-dir",        (dir / "profile").string()}
             : std::vector<std::string>{CHOMPCHAIN_BARE_START_BINARY};
    Clock::time_point shown;
    Clock::time_point ended;
    if (!RunToEnd(args, shown, ended)) {
        state.SkipWithError("the program failed or never said its frame was shown");
        return;
    }
    std::vector<double> startMs;
    std::vector<double> exitMs;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!RunToEnd(args, shown, ended)) {
            state.SkipWithError("the program failed or never said its frame was shown");
            break;
        }
        startMs.push_back(ms(shown - start));
        exitMs.push_back(ms(ended - shown));
    }
    std::sort(startMs.begin(), startMs.end());
    std::sort(exitMs.begin(), exitMs.end());
    if (!startMs.empty()) {
        state.counters["shown_median_ms"] = startMs[startMs.size() / 2];
        state.counters["shown_best_ms"] = startMs.front();
        state.counters["shown_worst_ms"] = startMs.back();
        state.counters["exit_median_ms"] = exitMs[exitMs.size() / 2];
        state.counters["exit_worst_ms"] = exitMs.back();
    }
    std::filesystem::remove_all(dir);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->ArgNames({"game"})->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

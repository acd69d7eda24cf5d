#include "app/Game.h"

#include "engine/SystemInfo.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/AutoplayBot.h"
#include "app/GameRuntime.h"
#include "app/PageProbe.h"
#include "app/ProcessInfo.h"
#include "app/SharedAssets.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/audio/AudioDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace app {
namespace {

// An explicit folder wins even if it does not exist; the caller checks the result and reports it.
// Otherwise "data" under the working directory is tried before the path fixed at build time.
std::string ResolveDataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (std::filesystem::is_directory("data")) return "data";
    return CHOMPCHAIN_DATA_DIR_FALLBACK;
}

// An element that is active and drawn with some opacity: every rect above it lets some through.
bool ShownWithAlpha(const engine::GameObject* o) {
    if (!o || !o->activeInHierarchy()) return false;
    for (; o; o = o->parent())
        if (const auto* rect = o->GetComponent<engine::UiRect>(); rect && rect->alpha <= 0.0f) return false;
    return true;
}

// The end of a run: the bot's report and the memory figures of an autoplay run.

void Finish(GameRuntime& runtime, long long frames, std::size_t memoryAtStart, std::size_t memoryWarm,
            int warnings, int errors) {
    if (AutoplayBot* bot = runtime.autoplay()) {
        std::printf("%s\n", bot->Summary().c_str());
        // Integer division rounds down, so 1.9 MiB prints as 1.
        auto mib = [](std::size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MiB"; };
        std::string memory = "resident memory: " + mib(memoryAtStart) + " at start, ";
        // Zero means the run ended before the one-minute sample was taken.
        if (memoryWarm) memory += mib(memoryWarm) + " after a minute, ";
        memory += mib(ResidentMemoryBytes()) + " at the end";
        if (SharedAssets* assets = runtime.assets()) {
            const auto pools = assets->dynamicPoolSO.GetTotals();
            memory += "; " + std::to_string(pools.pools) + " pools holding " + std::to_string(pools.copies) +
                      " copies";
        }
        std::printf("%s\n", memory.c_str());
        std::printf("log: %d errors, %d warnings\n", errors, warnings);
    }
    engine::Log::Debug("Ran " + std::to_string(frames) + " frames, " +
                       std::to_string(runtime.scene().clock().Time()) + " s of game time");
}

}  // namespace

int RunGame(const Options& options) {
    GameRuntime::Config config;
    config.dataDir = ResolveDataDir(options);
    if (!std::filesystem::is_directory(config.dataDir)) {
        std::fprintf(stderr, "chompchain: the data folder '%s' does not exist (use --data-dir)\n",
                     config.dataDir.c_str());
        return 1;
    }
    config.profileDir = options.profileDir.empty() ? DefaultProfileDir() : options.profileDir;
    config.cacheDir = engine::SystemInfo::CacheDir();
    config.headless = options.headless;
    config.serverUrl = options.serverUrl;
    config.seed = options.seed;
    config.preview = options.preview;
    config.autoplay = options.autoplay;

    // The log goes to stderr as always; an autoplay run also counts its warnings and errors for its report.
    static int warningCount = 0;
    static int errorCount = 0;
    warningCount = errorCount = 0;
    if (options.autoplay) {
        engine::Log::SetSink([](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Warning) ++warningCount;
            if (level == engine::LogLevel::Error) ++errorCount;
            std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        });
    }

    engine::Result<std::unique_ptr<GameRuntime>> created = GameRuntime::Create(config);
    if (!created) {
        std::fprintf(stderr, "chompchain: %s\n", created.error().message.c_str());
        return 1;
    }
    std::unique_ptr<GameRuntime> runtime = std::move(*created);

    // The run's state lives with the frame loop, which in a browser outlasts this call.
    struct Run {
        Options options;
        std::unique_ptr<GameRuntime> runtime;
        int status = 0;
        long long frames = 0;
        // Long autoplay runs report memory: at the start, after a minute of play (pools warm), and at the
        // end.
        std::size_t memoryAtStart = 0;
        std::size_t memoryWarm = 0;
    };
    auto run = std::make_shared<Run>();
    run->options = options;
    run->runtime = std::move(runtime);
    run->memoryAtStart = ResidentMemoryBytes();
    ExposeToPage(run->runtime.get());

    engine::RunFrameLoop([run] {
        const Options& options = run->options;
        GameRuntime& runtime = *run->runtime;
        const engine::FrameClock& clock = runtime.scene().clock();
        const bool screenshot = !options.screenshot.empty();
        const bool runsUntilQuit =
            !options.frames && !options.seconds && !screenshot && !options.untilStartMenu;
        // Headless runs draw only the frame a screenshot will show.
        const bool last = !runsUntilQuit &&
                          ((options.frames && run->frames + 1 >= *options.frames) ||
                           (options.seconds &&
                            clock.Time() + engine::Window::HEADLESS_FRAME_TIME + 1e-6 >= *options.seconds) ||
                           (!options.frames && !options.seconds && !options.untilStartMenu));
        const auto began = std::chrono::steady_clock::now();
        bool more = runtime.Step(!options.headless || (last && screenshot));
        NoteFrameTime(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        if (more) {
            ++run->frames;
            if (run->memoryWarm == 0 && clock.Time() >= 60.0) run->memoryWarm = ResidentMemoryBytes();
            if (last && screenshot) {
                if (const engine::Status saved = runtime.SaveScreenshot(options.screenshot); !saved) {
                    std::fprintf(stderr, "chompchain: screenshot not saved: %s\n",
                                 saved.error().message.c_str());
                    run->status = 1;
                }
            }
            if (last) more = false;
            // Start-up timing: the first drawn frame with the start menu's buttons on it (fading in counts)
            // is shown at once and told on stdout, and the program quits (the exit is timed from there).
            if (options.untilStartMenu && ShownWithAlpha(runtime.canvas().Find("StartMenu/PlayButton"))) {
                if (screenshot) (void)runtime.SaveScreenshot(options.screenshot);
                runtime.window().EndFrame();
                std::fputs("start menu shown\n", stdout);
                std::fflush(stdout);
                more = false;
            }
        }
        if (more) return true;
        Finish(*run->runtime, run->frames, run->memoryAtStart, run->memoryWarm, warningCount, errorCount);
#ifndef __EMSCRIPTEN__
        // The process ends with the run: its sound device goes with it, without a wait for the sound thread.
        run->runtime->audio().LeaveToTheSystemAtExit();
#endif
        ExposeToPage(nullptr);
        run->runtime.reset();
        engine::Log::SetSink({});
        return false;
    });
    return run->status;
}

}  // namespace app

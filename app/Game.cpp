#include "app/Game.h"

#include <cstdio>
#include <filesystem>

#include "app/AutoplayBot.h"
#include "app/GameRuntime.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Window.h"

namespace app {
namespace {

std::string ResolveDataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (std::filesystem::is_directory("data")) return "data";
    return CHOMPCHAIN_DATA_DIR_FALLBACK;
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
    config.headless = options.headless;
    config.serverUrl = options.serverUrl;
    config.seed = options.seed;
    config.preview = options.preview;
    config.autoplay = options.autoplay;

    std::string error;
    std::unique_ptr<GameRuntime> runtime = GameRuntime::Create(config, error);
    if (!runtime) {
        std::fprintf(stderr, "chompchain: %s\n", error.c_str());
        return 1;
    }

    const bool screenshot = !options.screenshot.empty();
    const bool runsUntilQuit = !options.frames && !options.seconds && !screenshot;
    const engine::FrameClock& clock = runtime->scene().clock();
    int status = 0;
    long long frames = 0;
    for (;;) {
        // Headless runs draw only the frame a screenshot will show.
        const bool last = !runsUntilQuit &&
                          ((options.frames && frames + 1 >= *options.frames) ||
                           (options.seconds &&
                            clock.Time() + engine::Window::HEADLESS_FRAME_TIME + 1e-6 >= *options.seconds) ||
                           (!options.frames && !options.seconds));
        if (!runtime->Step(!options.headless || (last && screenshot))) break;
        ++frames;
        if (last) {
            if (screenshot && !runtime->SaveScreenshot(options.screenshot, error)) {
                std::fprintf(stderr, "chompchain: screenshot not saved: %s\n", error.c_str());
                status = 1;
            }
            break;
        }
    }
    if (AutoplayBot* bot = runtime->autoplay()) std::printf("%s\n", bot->Summary().c_str());
    engine::Log::Debug("Ran " + std::to_string(frames) + " frames, " + std::to_string(clock.Time()) +
                       " s of game time");
    return status;
}

}  // namespace app

#include "app/Game.h"

#include <cstdio>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"

namespace app {
namespace {

constexpr float HEADLESS_FRAME_TIME = 1.0f / 60.0f;

std::string ResolveDataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (std::filesystem::is_directory("data")) return "data";
    return CHOMPCHAIN_DATA_DIR_FALLBACK;
}

}  // namespace

int RunGame(const Options& options) {
    if (options.seed) engine::Random::Shared().Seed(*options.seed);
    const std::string dataDir = ResolveDataDir(options);
    if (!std::filesystem::is_directory(dataDir)) {
        std::fprintf(stderr, "chompchain: the data folder '%s' does not exist (use --data-dir)\n",
                     dataDir.c_str());
        return 1;
    }

    engine::Scene scene;
    scene.Start();
    engine::Log::Debug("The window arrives with the presentation engine; running the scene headless");

    long long frames = options.frames.value_or(60);
    if (options.seconds) frames = static_cast<long long>(*options.seconds / HEADLESS_FRAME_TIME + 0.5);
    for (long long i = 0; i < frames; ++i)
        scene.Tick(HEADLESS_FRAME_TIME);
    engine::Log::Debug("Ran " + std::to_string(frames) + " frames");
    return 0;
}

}  // namespace app

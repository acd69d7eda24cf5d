#include "app/Game.h"

#include <cstdio>
#include <filesystem>

#include "app/PreviewScene.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RenderSystem.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "game/framework/ImageLoader.h"

namespace app {
namespace {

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

    engine::Window window;
    engine::WindowSettings settings;
    settings.headless = options.headless;
    std::string error;
    if (!window.Open(settings, error)) {
        std::fprintf(stderr, "chompchain: %s\n", error.c_str());
        return 1;
    }
    engine::Resources resources(dataDir);
    game::ImageLoader::Bind(&window.renderer().sprites(), &resources);

    int status = 0;
    {
        // The scene goes before the window: its components hold sprites of the window's renderer.
        engine::Scene scene;
        engine::Camera camera;
        engine::RenderSystem renderSystem(scene, window.renderer(), camera);
        scene.AddSystem(renderSystem);
        BuildPreviewScene(scene);
        scene.Start();

        const bool screenshot = !options.screenshot.empty();
        const bool runsUntilQuit = !options.frames && !options.seconds && !screenshot;
        long long frames = 0;
        float deltaSeconds = 0.0f;
        while (window.BeginFrame(deltaSeconds)) {
            scene.Tick(deltaSeconds);
            ++frames;
            // A screenshot alone takes the first frame.
            const bool last =
                !runsUntilQuit && ((options.frames && frames >= *options.frames) ||
                                   (options.seconds && scene.clock().Time() + 1e-6 >= *options.seconds) ||
                                   (!options.frames && !options.seconds));
            if (last && screenshot && !window.renderer().SaveScreenshot(options.screenshot, error)) {
                std::fprintf(stderr, "chompchain: screenshot not saved: %s\n", error.c_str());
                status = 1;
            }
            window.EndFrame();
            if (last) break;
        }
        engine::Log::Debug("Ran " + std::to_string(frames) + " frames, " +
                           std::to_string(scene.clock().Time()) + " s of game time");
    }
    game::ImageLoader::Bind(nullptr, nullptr);
    return status;
}

}  // namespace app

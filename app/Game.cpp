#include "app/Game.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "app/EditTimeData.h"
#include "app/PreviewScene.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/RenderSystem.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/framework/ImageLoader.h"

namespace app {
namespace {

std::string ResolveDataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (std::filesystem::is_directory("data")) return "data";
    return CHOMPCHAIN_DATA_DIR_FALLBACK;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "chompchain: %s\n", message.c_str());
    return 1;
}

}  // namespace

int RunGame(const Options& options) {
    if (options.seed) engine::Random::Shared().Seed(*options.seed);
    const std::string dataDir = ResolveDataDir(options);
    if (!std::filesystem::is_directory(dataDir))
        return Fail("the data folder '" + dataDir + "' does not exist (use --data-dir)");
    engine::Resources resources(dataDir);

    // Edit-time data first: a broken file stops the start with one message naming it.
    EditTimeData data;
    if (std::string error = data.Load(resources); !error.empty()) return Fail(error);

    const std::string profileDir = options.profileDir.empty() ? DefaultProfileDir() : options.profileDir;
    engine::PreferenceStore::OpenResult opened = engine::PreferenceStore::Open(profileDir);
    if (!opened.store) return Fail(opened.error);
    engine::PreferenceStore& store = *opened.store;
    (void)store;

    engine::Window window;
    engine::WindowSettings settings;
    settings.headless = options.headless;
    std::string error;
    if (!window.Open(settings, error)) return Fail(error);
    game::ImageLoader::Bind(&window.renderer().sprites(), &resources);

    engine::AudioDeviceSettings audioSettings;
    audioSettings.enabled = !options.headless;
    engine::AudioDevice audio(audioSettings);

    int status = 0;
    {
        // The scene goes before the window: its components hold sprites of the window's renderer.
        engine::Scene scene;
        engine::Camera camera;
        engine::RenderSystem renderSystem(scene, window.renderer(), camera);
        scene.AddSystem(renderSystem);
        engine::Input input(scene);
        input.SetTouchMapping([&](engine::Vector2 n) { return window.TouchToCanvas(n.x, n.y); });
        input.SetMouseMapping([&](engine::Vector2 w) { return window.WindowToCanvas(w); });
        window.AddEventHandler([&](const SDL_Event& e) {
            input.HandleEvent(e);
            return false;
        });
        engine::PhysicsWorld physics(scene);

        BuildPreviewScene(scene);
        scene.Start();

        const bool screenshot = !options.screenshot.empty();
        const bool runsUntilQuit = !options.frames && !options.seconds && !screenshot;
        long long frames = 0;
        float deltaSeconds = 0.0f;
        // Headless frames are only drawn when a screenshot will show them.
        auto isLastFrame = [&](long long frame, double nextTime) {
            return !runsUntilQuit && ((options.frames && frame >= *options.frames) ||
                                      (options.seconds && nextTime + 1e-6 >= *options.seconds) ||
                                      (!options.frames && !options.seconds));
        };
        for (;;) {
            const bool last =
                isLastFrame(frames + 1, scene.clock().Time() + engine::Window::HEADLESS_FRAME_TIME);
            window.drawing = !options.headless || (last && screenshot);
            renderSystem.enabled = window.drawing;
            if (!window.BeginFrame(deltaSeconds)) break;
            scene.Tick(deltaSeconds);
            ++frames;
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

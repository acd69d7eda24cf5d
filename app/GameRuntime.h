#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Result.h"

namespace engine {
class AdsService;
class AudioDevice;
class Haptics;
class Camera;
class Canvas;
class Input;
class PhysicsWorld;
class PreferenceStore;
class RenderSystem;
class Resources;
class Scene;
class Window;
}  // namespace engine

namespace app {

class AutoplayBot;
struct EditTimeData;
struct SharedAssets;

/// Everything a running game is made of: the window (or its headless stand-in), the profile store, the edit-
/// time data, the scene with its systems, and the game built into it. The program and the end-to-end tests
/// both run the game through this class, so tests play exactly what a player plays.
class GameRuntime {
  public:
    struct Config {
        std::string dataDir;     // must exist
        std::string profileDir;  // created when missing
        /// Where built sounds are kept between runs (see SystemInfo::CacheDir); empty: nothing is kept.
        std::string cacheDir;
        bool headless = true;
        /// In a window, above zero: each frame is this many seconds of play whatever the clock says.
        float fixedFrameSeconds = 0.0f;
        /// In a window: each frame waits for the display's refresh; false draws them as fast as it can
        /// (benchmarks of the frame's own work).
        bool vsync = true;
        std::string serverUrl;  // empty: the configured server
        std::optional<std::uint32_t> seed;
        /// Builds the physics preview instead of the game (a developer's look at the engine).
        bool preview = false;
        /// A bot plays the game through the touch path.
        bool autoplay = false;
    };

    /// Opens the store, reads the data and builds the scene; on failure the message is one sentence naming
    /// what is wrong.
    static engine::Result<std::unique_ptr<GameRuntime>> Create(const Config& config);
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    /// Runs one frame. `draw` false simulates without drawing (fast headless runs). Returns false once the
    /// player has asked to quit. The frame is shown when the next one begins.
    bool Step(bool draw = true);
    /// Saves what the last frame drew (call it after a Step that drew).
    engine::Status SaveScreenshot(const std::string& path);

    engine::Scene& scene();
    engine::Window& window();
    engine::Input& input();
    engine::Camera& camera();
    engine::PreferenceStore& store();
    const engine::Resources& resources() const;
    EditTimeData& data();
    /// The game's shared assets; nullptr in the preview.
    SharedAssets* assets();
    engine::AdsService& ads();
    engine::Canvas& canvas();
    /// The bot, when the game runs with autoplay; nullptr otherwise.
    AutoplayBot* autoplay();
    engine::AudioDevice& audio();
    engine::Haptics& haptics();

  private:
    GameRuntime();
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace app

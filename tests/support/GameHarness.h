#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/GameRuntime.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace testsupport {

/// Plays the real game headless for end-to-end tests: a fresh profile folder (kept across Restart), the
/// repository's data, fixed 1/60 s frames, and input through the same SDL event path a player's finger takes.
/// When the test has failed, the last frame is saved as a PNG beside the test's temporary folder.
class GameHarness {
  public:
    struct Options {
        std::uint32_t seed = 1;
        /// The backend the game talks to (--server-url). By default a loopback port nobody listens on, so a
        /// test never reaches a real server and every request fails at once, as with no network.
        std::string serverUrl = "http://127.0.0.1:9";
        /// Runs after the game is built and before its first frame (the start routine), on every start.
        std::function<void(app::GameRuntime&)> beforeFirstFrame;
        /// The game's bot plays (it taps and drags through the same event path).
        bool autoplay = false;
        /// The data folder (--data-dir); empty: the repository's.
        std::string dataDir;
        /// The device's preferred locale as the platform reports it, whatever the machine running the test
        /// is set to.
        std::string locale = "en";
    };

    explicit GameHarness(std::uint32_t seed = 1, bool autoplay = false);
    /// Each harness gets a fresh profile folder of its own, so a test may play a second device after the
    /// first has gone.
    explicit GameHarness(Options options);
    ~GameHarness();

    app::GameRuntime& runtime() { return *runtime_; }

    /// Runs `count` frames without drawing.
    void Frames(int count);
    /// Runs frames until `seconds` of game time have passed.
    void Advance(double seconds);
    /// Runs frames until `done` holds or `seconds` of game time have passed; returns whether it held.
    bool AdvanceUntil(double seconds, const std::function<bool()>& done);

    /// A finger down and up at a canvas point (pixels of 1080×1920, y down), a frame apart.
    void Tap(engine::Vector2 canvasPoint);
    /// A finger pressed at `from`, moved to `to` over `frames` frames, and lifted.
    void Drag(engine::Vector2 from, engine::Vector2 to, int frames = 10);
    /// A pointer held down at a point (finger 0); Release lifts it.
    void Press(engine::Vector2 canvasPoint);
    void MoveTo(engine::Vector2 canvasPoint);
    void Release();

    /// The UI object at a canvas path ("StartMenu/PlayButton") or with that name; nullptr when absent.
    engine::GameObject* Find(std::string_view pathOrName) const;
    /// True when the object exists and is shown.
    bool IsShown(std::string_view pathOrName) const;
    /// Taps the centre of a UI element as a player would; fails the test when it is missing or hidden.
    void Click(std::string_view pathOrName);
    /// The phone's back key (Escape) pressed and let go, a frame each.
    void PressBack();
    /// A window event (focus, minimising) as the platform would deliver it, with no frame run.
    void SendWindowEvent(std::uint8_t windowEvent);
    /// The phone turned to an SDL_DisplayOrientation, as a phone's system tells it, with no frame run.
    void SendOrientation(int orientation);
    /// Types text into the focused input (click the input first), as the keyboard's text events would.
    void Type(std::string_view text);
    /// Runs frames until `done` holds or `realSecondsLimit` of wall time have passed (for answers from a real
    /// server); returns whether it held.
    bool RunUntil(const std::function<bool()>& done, double realSecondsLimit = 10.0);
    /// The topmost UI element that takes taps at a canvas point, as the finger would hit it; nullptr when the
    /// point is free for the play field.
    engine::GameObject* TopmostAt(engine::Vector2 canvasPoint) const;
    /// The text an element shows (its first shown label, or an input's text).
    std::string Label(std::string_view pathOrName) const;

    /// Closes the game and starts it again on the same profile, like a player relaunching the app.
    void Restart();
    /// Draws one frame and saves it.
    bool Screenshot(const std::string& path);
    /// The README's pictures: when CHOMPCHAIN_SCREENSHOT_DIR names a folder (`./dev screenshots`), draws one
    /// frame and saves it there as `name`.png; otherwise runs the frame without drawing it. `settle` first
    /// lets a fifth of a second pass, so screens that ease in are whole (either way, so a test runs the
    /// same).
    void Snapshot(const std::string& name, bool settle = true);

    const std::filesystem::path& profileDir() const { return profileDir_; }

  private:
    void Start();
    void SendMouse(unsigned type, engine::Vector2 canvasPoint);

    Options options_;
    std::filesystem::path profileDir_;
    std::unique_ptr<app::GameRuntime> runtime_;
    engine::Vector2 pointer_;
};

}  // namespace testsupport

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/FramePacer.h"
#include "engine/Letterbox.h"
#include "engine/Math.h"
#include "engine/Result.h"

union SDL_Event;
struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class Renderer;

struct WindowSettings {
    std::string title = "Chomp Chain";
    /// Window size in window coordinates; the canvas is letterboxed into it.
    int width = 540;
    int height = 960;
    /// No window and no sound device: SDL's dummy drivers, drawing into memory, fixed frame time.
    bool headless = false;
    bool vsync = true;
    /// Above zero: each frame advances the game by this many seconds whatever the clock says, so runs that
    /// draw at different speeds play the same frames (benchmarks comparing renderers). Headless frames always
    /// take a fixed step.
    float fixedFrameSeconds = 0.0f;
};

/// The platform layer's window and frame pacing. Usage:
///
///     engine::Window window;
///     if (engine::Status opened = window.Open(settings); !opened) { /* print the message, exit 1 */ }
///     float dt = 0;
///     while (window.BeginFrame(dt)) {   // events, suspension, clear
///         scene.Tick(dt);                // systems draw into window.renderer()
///         window.EndFrame();             // present
///     }
///
/// Like a phone app sent to the background, the game is suspended while the window is minimised or has lost
/// focus: BeginFrame waits for it to come back, and the frame after a suspension gets 0 elapsed seconds, so
/// neither game time nor real time moves across the gap. Main thread only.
class Window {
  public:
    static constexpr int CANVAS_WIDTH = 1080;
    static constexpr int CANVAS_HEIGHT = 1920;
    static constexpr float HEADLESS_FRAME_TIME = 1.0f / 60.0f;

    /// Return true to mark the event as handled: handlers added after this one do not see it.
    using EventHandler = std::function<bool(const SDL_Event&)>;
    using HandlerId = int;

    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Starts SDL and opens the window (or the headless target). On failure the message is one sentence;
    /// without a display it points to --headless.
    Status Open(const WindowSettings& settings);
    bool isOpen() const { return renderer_ != nullptr; }

    /// Every SDL event reaches the handlers in the order they were added, until one returns true. The
    /// window's own bookkeeping (quit, suspension, resize) sees every event first and consumes none. A
    /// handler may add or remove handlers while it runs; changes apply from the next event.
    HandlerId AddEventHandler(EventHandler handler);
    void RemoveEventHandler(HandlerId id);

    /// Starts a frame: handles pending events, waits out a suspension, clears the canvas. `deltaSeconds` is
    /// the real time since the previous frame (HEADLESS_FRAME_TIME when headless; 0 on the first frame and
    /// right after a suspension). Returns false once a quit was asked for (window closed, Ctrl-C,
    /// RequestQuit).
    bool BeginFrame(float& deltaSeconds);
    /// Shows the frame; where the renderer does not wait for the display's refresh (and vsync is asked
    /// for), waits out the rest of the refresh period.
    void EndFrame();

    /// Ends the frame loop at the next BeginFrame. A page cannot close itself: in a browser the page goes
    /// back to the one before the game instead (where there is one). There, the phone's back gesture reaches
    /// the game as its back key and leaves the page only this way.
    void RequestQuit();

    /// Headless runs draw only the frames someone will look at (a screenshot); the others skip clearing and
    /// presenting. Systems check it before drawing.
    bool drawing = true;
    bool quitRequested() const { return quit_; }
    bool headless() const { return settings_.headless; }
    /// A phone turned on its side: the display reports a landscape orientation, or the page is on a touch
    /// screen wider than tall. A desktop window of any shape is never sideways; it letterboxes.
    bool sideways() const { return sideways_; }
    /// Minimised or without focus.
    bool suspended() const { return minimized_ || !focused_; }
    /// Told at once whenever the game goes into the background (true) or comes back (false), even where no
    /// frame runs meanwhile (a page hidden by the browser gets none): what must stop at once, such as the
    /// sound, stops here rather than at the next frame.
    std::function<void(bool suspended)> onSuspendedChanged;
    /// True once after the window was minimised or lost focus and is back: the game may want to show that
    /// it waited (a round goes on hold) instead of carrying on.
    bool TakeReturn() {
        const bool back = wasAway_ && !suspended();
        if (back) wasAway_ = false;
        return back;
    }

    /// The game was away without an event saying so (a page restored from the browser's back-forward cache):
    /// the next frame starts the clock afresh and TakeReturn says so once.
    void NoteReturn() { resumed_ = wasAway_ = true; }

    Renderer& renderer() { return *renderer_; }
    const Letterbox& letterbox() const { return letterbox_; }
    /// Mouse event coordinates → canvas pixels (see Letterbox).
    Vector2 WindowToCanvas(Vector2 windowPoint) const { return letterbox_.WindowToCanvas(windowPoint); }
    /// Touch event coordinates (0..1 across the window) → canvas pixels.
    Vector2 TouchToCanvas(float normalizedX, float normalizedY) const;

    /// Hands `event` to the bookkeeping and the handlers exactly as if SDL had delivered it.
    void DispatchEvent(const SDL_Event& event);

    SDL_Window* sdl() const { return window_; }

  private:
    struct Handler {
        HandlerId id;
        EventHandler function;
        bool removed = false;
    };
    void UpdateLetterbox();
    /// Follows minimising and focus. Run as SDL queues each event (so a hidden page is told before its next
    /// frame, which may never come) and again when it is dispatched; running twice changes nothing.
    void TrackSuspension(const SDL_Event& event);
    static int WatchEvent(void* window, SDL_Event* event);
    /// Paces the loop to the display's refresh where the renderer does not wait for it.
    void PaceFrames(SDL_Renderer* sdl);
    void Close();

    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    Letterbox letterbox_;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    std::vector<std::unique_ptr<Handler>> handlers_;
    HandlerId nextHandlerId_ = 1;
    int dispatching_ = 0;
    bool handlersDirty_ = false;
    bool sdlStarted_ = false;
    bool quit_ = false;
    bool minimized_ = false;
    bool focused_ = true;
    bool resumed_ = true;  // the next frame starts the clock afresh
    bool wasAway_ = false;
    bool toldSuspended_ = false;
    bool sideways_ = false;
    std::uint64_t lastCounter_ = 0;
    std::optional<FramePacer> pacer_;
};

}  // namespace engine

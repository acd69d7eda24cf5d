#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Renderer.h"
#include "engine/ads/AdsListener.h"
#include "engine/ads/AdsSettings.h"
#include "engine/ui/UiText.h"

union SDL_Event;

namespace engine {

class Window;

/// The platform's rewarded-video service. No ads network exists here, so the "video" is a full-screen
/// overlay with a countdown; AdsSettings decide when a video is ready and how it ends.
///
/// Like a phone app under an ad's screen, the game is suspended while a video shows: no game frames run and
/// no game time passes. The app's frame loop reads:
///
///     while (window.BeginFrame(dt)) {
///         if (ads.IsShowing()) ads.TickOverlay(dt, &window.renderer());
///         else { ads.Update(dt); scene.Tick(dt); }
///         window.EndFrame();
///     }
///
/// Notifications are queued and delivered to the listeners at the end of Update and TickOverlay, never from
/// inside Initialize or Show, so a listener may call Show. Every Show gets exactly one finished notification.
/// All times are the real seconds handed to Update and TickOverlay, which keeps tests deterministic. Main
/// thread only.
/// What the stand-in video says, in the player's language, and the typeface that language needs.
struct AdsOverlayTexts {
    std::string badge = "Ad";
    std::string title = "Rewarded video";
    std::string watching = "Watch to the end to earn your reward";
    std::string earned = "Reward earned!";
    std::string close = "Close";
    std::string skip = "Skip";
    FontFamily family = FontFamily::Latin;
};

class AdsService {
  public:
    using PointerMapping = std::function<Vector2(Vector2)>;

    /// Canvas area of the overlay's Skip button (during the countdown) and Close button (after it), in
    /// Interactive mode.
    static constexpr Rect BUTTON_RECT{340.0f, 1540.0f, 400.0f, 150.0f};

    explicit AdsService(AdsSettings settings = {});
    ~AdsService();
    AdsService(const AdsService&) = delete;
    AdsService& operator=(const AdsService&) = delete;

    /// Replaces the settings; a pending readiness delay keeps the delay it started with.
    void SetSettings(AdsSettings settings);
    const AdsSettings& settings() const { return settings_; }

    /// Starts the service for the game `gameId` (digits only). Videos load from then on and become ready
    /// after readyDelaySeconds. A second call is ignored with a warning; a malformed id is reported to the
    /// listeners as an error and the service stays uninitialised.
    void Initialize(std::string_view gameId);
    bool isInitialized() const { return initialized_; }

    /// Adding a listener twice has no effect. A listener must be removed before it is destroyed.
    void AddListener(AdsListener& listener);
    void RemoveListener(AdsListener& listener);

    /// Whether a video of `placementId` can be shown now; an empty id means the default placement (the
    /// first of settings().placements).
    bool IsReady(std::string_view placementId = {}) const;
    /// Covers the screen with the video of `placementId` (empty: the default placement). When it cannot be
    /// shown (not initialised, unknown placement, not ready, a video already showing, outcome Fail) the
    /// listeners get an error and then a Failed finish instead.
    void Show(std::string_view placementId = {});

    /// True from a successful Show until the video closes.
    bool IsShowing() const { return showing_; }
    /// Called with true inside Show when a video starts covering the screen and with false when it closes
    /// (inside TickOverlay): the app mutes and unmutes the game's music here.
    std::function<void(bool showing)> OnShowingChanged;

    /// The frame loop's call while no video shows: readiness and notifications.
    void Update(float realDeltaSeconds);
    /// The frame loop's call instead of the game's frame while a video shows: taps, the countdown, drawing
    /// into `renderer` (nullptr: no drawing) and notifications.
    void TickOverlay(float realDeltaSeconds, Renderer* renderer);

    /// Takes a window event. While a video shows it swallows every pointer and key event (true), remembering
    /// taps for the overlay's buttons; otherwise it lets everything through (false).
    bool HandleEvent(const SDL_Event& event);
    /// How mouse positions (window pixels) and finger positions (0..1 across the window) become canvas
    /// pixels. By default window pixels are canvas pixels and fingers span the canvas.
    void SetPointerMapping(PointerMapping mouseToCanvas, PointerMapping touchToCanvas);
    /// Takes the window's events through an event handler and its coordinate mappings. Connect before any
    /// other handler that reads pointers (the input), so the overlay can keep taps from the game. The
    /// handler is removed by DisconnectWindow or the destructor; the window must outlive the connection.
    void ConnectWindow(Window& window);
    void DisconnectWindow();
    /// The overlay's texts; English until the game gives them in the player's language.
    void SetOverlayTexts(AdsOverlayTexts texts);
    const AdsOverlayTexts& overlayTexts() const { return texts_; }

    /// Real seconds the current video has played; 0 when none shows.
    double videoElapsedSeconds() const { return showing_ ? elapsed_ : 0.0; }
    /// True once an Interactive video's countdown is over and it waits for Close.
    bool awaitingClose() const { return showing_ && countdownOver_; }

  private:
    enum class Kind { Ready, Error, Started, Finished };
    struct Notification {
        Kind kind;
        std::string text;  // placement id, or the error message
        ShowResult result = ShowResult::Failed;
    };
    struct PointerEvent {
        bool down;
        Vector2 position;
    };
    struct DrawCache;

    const std::string& Resolve(std::string_view placementId) const;
    void Queue(Kind kind, std::string text, ShowResult result = ShowResult::Failed);
    void FailShow(const std::string& placementId, std::string message);
    void Advance(float realDeltaSeconds);
    void HandleTaps();
    void CloseVideo(ShowResult result);
    void Deliver();
    void Draw(Renderer& renderer);

    AdsSettings settings_;
    bool initialized_ = false;
    bool ready_ = false;
    double realTime_ = 0.0;
    double readyAt_ = 0.0;

    bool showing_ = false;
    bool countdownOver_ = false;
    bool buttonArmed_ = false;
    bool backPressed_ = false;
    double elapsed_ = 0.0;
    std::string showingPlacement_;
    std::vector<PointerEvent> pointerEvents_;

    std::vector<AdsListener*> listeners_;
    int notifying_ = 0;
    std::vector<Notification> pending_;
    std::vector<Notification> delivering_;

    PointerMapping mouseToCanvas_;
    PointerMapping touchToCanvas_;
    Window* window_ = nullptr;
    int windowHandler_ = 0;

    std::vector<Vertex> vertices_;
    std::unique_ptr<DrawCache> draw_;
    AdsOverlayTexts texts_;
};

}  // namespace engine

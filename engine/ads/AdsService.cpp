/*
 * Runs a timed, full-screen video overlay and tells listeners how it went. Initialize starts the
 * loading clock, Advance marks a video ready, and Show turns the overlay on or reports a failure.
 * While it is up, HandleEvent only stores input; TickOverlay then moves time on, applies that
 * input, may close the video, draws, and calls Deliver last. Notifications collect in pending_ and
 * go out from Update or TickOverlay, whereas OnShowingChanged is called at once. Initialize has to
 * succeed before Show can, and a connected window must stay alive until DisconnectWindow or the
 * destructor has run.
 */
#include "engine/ads/AdsService.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/FontCache.h"
#include "engine/Log.h"
#include "engine/TextCache.h"
#include "engine/Window.h"

namespace engine {
namespace {

// Float frame times summed in a double drift by a few ulps; a deadline counts as reached within this.
constexpr double TIME_EPSILON = 1e-6;

// All overlay positions are canvas pixels, not window pixels. On the 1080-wide canvas the ring
// centre is at x = 540.
constexpr float CANVAS_W = static_cast<float>(Window::CANVAS_WIDTH);
constexpr float CANVAS_H = static_cast<float>(Window::CANVAS_HEIGHT);
constexpr Vector2 RING_CENTRE{CANVAS_W * 0.5f, 900.0f};
// This is the outer edge; the thickness goes inward, so the band lies between radius 220 and 250.
constexpr float RING_RADIUS = 250.0f;
constexpr float RING_THICKNESS = 30.0f;
// Segments in a full turn, 3 degrees each; shorter arcs get a proportional share.
constexpr int RING_SEGMENTS = 120;
constexpr float PI = std::numbers::pi_v<float>;

constexpr Color BACKGROUND_TOP = Color::FromBytes(30, 36, 54);
constexpr Color BACKGROUND_BOTTOM = Color::FromBytes(10, 12, 18);
constexpr Color TRACK = Color::FromBytes(52, 60, 82);
constexpr Color ACCENT = Color::FromBytes(255, 200, 61);
constexpr Color ACCENT_PRESSED = Color::FromBytes(214, 160, 30);
constexpr Color TEXT = Color::FromBytes(245, 246, 250);
constexpr Color TEXT_DIM = Color::FromBytes(150, 158, 178);
constexpr Color DARK_TEXT = Color::FromBytes(28, 30, 38);
constexpr Color SKIP_FILL = Color::FromBytes(255, 255, 255, 36);
constexpr Color SKIP_FILL_PRESSED = Color::FromBytes(255, 255, 255, 80);

// All four edges count as inside.
bool Contains(const Rect& r, Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// The empty check is needed because all_of is true for an empty range. Signs, spaces and decimal
// points are refused too.
bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsBackKey(SDL_Scancode code) {
    return code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK || code == SDL_SCANCODE_LEFT;
}

// The top-left corner is rounded to whole canvas pixels so the text is not placed between two of
// them: a 101-pixel-wide text centred on 540 starts at 490, not 489.5. When Get gives no texture,
// nothing is drawn.
void DrawCentredText(Renderer& renderer, std::string_view text, FontId font, Color color, Vector2 centre) {
    if (const TextTexture* t = renderer.texts().Get(text, font, color)) {
        renderer.DrawText(*t, {std::round(centre.x - static_cast<float>(t->width) * 0.5f),
                               std::round(centre.y - static_cast<float>(t->height) * 0.5f)});
    }
}

}  // namespace

// Font ids belong to the font cache of the renderer they were loaded from, so they are kept
// together with it. A null renderer makes the next Draw load them again.
struct AdsService::DrawCache {
    Renderer* renderer = nullptr;
    FontId title = INVALID_FONT;
    FontId body = INVALID_FONT;
    FontId number = INVALID_FONT;
    FontId button = INVALID_FONT;
    FontId badge = INVALID_FONT;
};

AdsService::AdsService(AdsSettings settings)
    : settings_(std::move(settings)), draw_(std::make_unique<DrawCache>()) {
    // Resolve calls front() on this list, which must therefore hold at least one entry.
    if (settings_.placements.empty()) settings_.placements.push_back("video");
}

// The window's handler captures this object, so it has to be removed before the object goes away.
AdsService::~AdsService() {
    DisconnectWindow();
}

// Works at any time, even during a video: the outcome and length are read afresh on each tick. A
// load already under way keeps its old readyAt_, and a ready video stays ready.
void AdsService::SetSettings(AdsSettings settings) {
    settings_ = std::move(settings);
    // Without a placement there would be no default placement to fall back to.
    if (settings_.placements.empty()) settings_.placements.push_back("video");
}

void AdsService::Initialize(std::string_view gameId) {
    if (initialized_) {
        Log::Warning("The ads service is already initialised; the second Initialize is ignored");
        return;
    }
    // A refused id leaves initialized_ false, so a later call with a valid one still works.
    if (!IsDigits(gameId)) {
        Queue(Kind::Error,
              "Initialize failed: the game id must be a number, got \"" + std::string(gameId) + "\"");
        return;
    }
    initialized_ = true;
    // Measured on the realTime_ clock: at 2.0 s with a delay of 1.5 s, the video is ready at 3.5
    // s. With a negative delay Advance never makes one ready.
    readyAt_ = realTime_ + settings_.readyDelaySeconds;
    Log::Debug("Ads service initialised for game " + std::string(gameId));
}

// Only the address is kept, so a listener must be removed before it is destroyed. Adding it twice
// has no effect.
void AdsService::AddListener(AdsListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
        listeners_.push_back(&listener);
}

void AdsService::RemoveListener(AdsListener& listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
    if (it == listeners_.end()) return;
    // During a delivery the walk holds positions; the hole is closed when it ends.
    if (notifying_ > 0)
        *it = nullptr;
    else
        listeners_.erase(it);
}

// An empty id means the first placement; an unknown one gives an empty string. The result refers
// into settings_ or to the static string, so a reference into the list must not be held across
// SetSettings.
const std::string& AdsService::Resolve(std::string_view placementId) const {
    if (placementId.empty()) return settings_.placements.front();
    for (const std::string& p : settings_.placements)
        if (p == placementId) return p;
    static const std::string none;
    return none;
}

bool AdsService::IsReady(std::string_view placementId) const {
    return initialized_ && ready_ && !showing_ && !Resolve(placementId).empty();
}

// Every way out queues exactly one Finished sooner or later: FailShow does it at once for a
// refused call, CloseVideo does it for a video that started.
void AdsService::Show(std::string_view placementId) {
    const std::string& placement = Resolve(placementId);
    // An unknown id is reported under the name the caller gave, since Resolve returns nothing to
    // show for it.
    const std::string shown = placement.empty() ? std::string(placementId) : placement;
    if (!initialized_) return FailShow(shown, "Show failed: the ads service is not initialised");
    if (placement.empty()) return FailShow(shown, "Show failed: no placement \"" + shown + "\"");
    if (showing_) return FailShow(shown, "Show failed: a video is already showing");
    if (!ready_) return FailShow(shown, "Show failed: no video is ready for \"" + shown + "\"");
    // This check comes before ready_ is cleared, so a failing outcome does not use up the loaded
    // video.
    if (settings_.outcome == AdOutcome::Fail)
        return FailShow(shown, "Show failed: the video for \"" + shown + "\" could not be played");

    showing_ = true;
    ready_ = false;  // a shown video is used up; the next one loads when this one closes
    countdownOver_ = false;
    buttonArmed_ = false;
    backPressed_ = false;
    elapsed_ = 0.0;
    showingPlacement_ = shown;
    pointerEvents_.clear();
    Queue(Kind::Started, shown);
    // Called inside Show, before any listener hears of the start; the state above is already
    // complete by then.
    if (OnShowingChanged) OnShowingChanged(true);
}

// The error goes first, so listeners know the reason when Finished arrives. No other state
// changes, so a video already showing carries on.
void AdsService::FailShow(const std::string& placementId, std::string message) {
    Queue(Kind::Error, std::move(message));
    Queue(Kind::Finished, placementId, ShowResult::Failed);
}

// The text is the message for an Error and the placement id for the other kinds; result is read
// only for Finished.
void AdsService::Queue(Kind kind, std::string text, ShowResult result) {
    pending_.push_back({kind, std::move(text), result});
}

// The clock also runs before Initialize and during a video, which keeps readyAt_ comparable with
// it. Negative deltas count as zero.
void AdsService::Advance(float realDeltaSeconds) {
    realTime_ += std::max(0.0f, realDeltaSeconds);
    if (initialized_ && !ready_ && !showing_ && settings_.readyDelaySeconds >= 0.0 &&
        realTime_ + TIME_EPSILON >= readyAt_) {
        // One flag serves all placements: with two of them, two Ready notifications go out, but a
        // single Show uses up the video for both.
        ready_ = true;
        for (const std::string& p : settings_.placements)
            Queue(Kind::Ready, p);
    }
}

// Moves the loading clock but not elapsed_, so a showing video counts down only through
// TickOverlay.
void AdsService::Update(float realDeltaSeconds) {
    Advance(realDeltaSeconds);
    Deliver();
}

void AdsService::TickOverlay(float realDeltaSeconds, Renderer* renderer) {
    if (!showing_) {
        Update(realDeltaSeconds);
        return;
    }
    // Advancing first lets a close in this tick reckon the next load from the current time. Taps
    // come before the countdown, so a click in the very tick that ends it still counts as a skip.
    Advance(realDeltaSeconds);
    HandleTaps();
    if (showing_ && !countdownOver_) {
        elapsed_ += std::max(0.0f, realDeltaSeconds);
        // A negative length counts as zero, so such a video ends on its first tick.
        const double length = std::max(0.0, settings_.videoSeconds);
        switch (settings_.outcome) {
            case AdOutcome::Finish:
                if (elapsed_ + TIME_EPSILON >= length) CloseVideo(ShowResult::Finished);
                break;
            case AdOutcome::Skip:
                // Closes halfway: a 30-second video is skipped at 15 seconds.
                if (elapsed_ + TIME_EPSILON >= length * 0.5) CloseVideo(ShowResult::Skipped);
                break;
            case AdOutcome::Interactive:
            case AdOutcome::Fail:  // never reaches the overlay
                // The video is over but stays up until the button or the back key closes it.
                if (elapsed_ + TIME_EPSILON >= length) countdownOver_ = true;
                break;
        }
    }
    // The closing frame still shows the overlay, so the screen never flashes empty between it and the game.
    if (renderer) Draw(*renderer);
    // Delivered last, so listeners find the tick's state settled. A Show called from one of them
    // is announced on a later delivery.
    Deliver();
}

// A click needs both press and release inside the button; pressing it and sliding off before
// release does nothing. With the other outcomes the stored input is simply dropped.
void AdsService::HandleTaps() {
    const bool interactive = settings_.outcome == AdOutcome::Interactive;
    for (const PointerEvent& e : pointerEvents_) {
        // A click can close the video inside this loop; the events after it are then discarded.
        if (!showing_ || !interactive) break;
        const bool inside = Contains(BUTTON_RECT, e.position);
        if (e.down) {
            buttonArmed_ = inside;
        } else {
            const bool clicked = buttonArmed_ && inside;
            buttonArmed_ = false;
            if (clicked) CloseVideo(countdownOver_ ? ShowResult::Finished : ShowResult::Skipped);
        }
    }
    pointerEvents_.clear();
    // The back key cannot cut a rewarded video short; it only closes one that has ended.
    if (showing_ && interactive && backPressed_ && countdownOver_) CloseVideo(ShowResult::Finished);
    // A back press is not saved up: one made during the countdown does not close the video when
    // the countdown ends.
    backPressed_ = false;
}

// elapsed_ is left alone because the same tick still draws the overlay from it. ready_ has been
// false since Show, so setting readyAt_ is enough to start the next load.
void AdsService::CloseVideo(ShowResult result) {
    showing_ = false;
    countdownOver_ = false;
    buttonArmed_ = false;
    readyAt_ = realTime_ + settings_.readyDelaySeconds;
    // Queued before the callback, so anything the callback queues comes after this video's
    // Finished.
    Queue(Kind::Finished, showingPlacement_, result);
    if (OnShowingChanged) OnShowingChanged(false);
}

// The swap leaves pending_ empty for whatever listeners queue while the walk runs; that waits for
// the next Deliver. A nested call, from a listener that calls Update, returns at once.
void AdsService::Deliver() {
    if (pending_.empty() || notifying_ > 0) return;
    delivering_.swap(pending_);
    ++notifying_;
    for (const Notification& n : delivering_) {
        // Listeners added during the walk hear from the next notification on.
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Read by index each time: a listener may add others, which can move the vector's
            // storage, or remove one, which leaves null in its slot.
            AdsListener* l = listeners_[i];
            if (!l) continue;
            switch (n.kind) {
                case Kind::Ready:
                    l->OnAdReady(n.text);
                    break;
                case Kind::Error:
                    l->OnAdError(n.text);
                    break;
                case Kind::Started:
                    l->OnAdStarted(n.text);
                    break;
                case Kind::Finished:
                    l->OnAdFinished(n.text, n.result);
                    break;
            }
        }
    }
    --notifying_;
    delivering_.clear();
    // Closes the holes RemoveListener left, now that no walk depends on positions.
    std::erase(listeners_, nullptr);
}

// Returning true keeps input from handlers added after this one while the video covers the game.
// Quit, window and other events pass through.
bool AdsService::HandleEvent(const SDL_Event& event) {
    if (!showing_) return false;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports each touch as a mouse click; the finger event itself is the one to read.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return true;
            // SDL gives mouse positions in window coordinates; without a mapping they are used as
            // canvas pixels unchanged.
            const Vector2 window{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            pointerEvents_.push_back(
                {event.type == SDL_MOUSEBUTTONDOWN, mouseToCanvas_ ? mouseToCanvas_(window) : window});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            // Finger positions run from 0 to 1 across the window. Without a mapping they are
            // scaled to the whole canvas, so (0.5, 0.5) becomes (540, 960).
            const Vector2 n{event.tfinger.x, event.tfinger.y};
            pointerEvents_.push_back(
                {event.type == SDL_FINGERDOWN,
                 touchToCanvas_ ? touchToCanvas_(n) : Vector2{n.x * CANVAS_W, n.y * CANVAS_H}});
            return true;
        }
        case SDL_KEYDOWN:
            // Repeats are ignored, so a key held down since before the video does not count as a
            // press.
            if (!event.key.repeat && IsBackKey(event.key.keysym.scancode)) backPressed_ = true;
            return true;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERMOTION:
        case SDL_MULTIGESTURE:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return true;
        default:
            return false;
    }
}

void AdsService::SetPointerMapping(PointerMapping mouseToCanvas, PointerMapping touchToCanvas) {
    mouseToCanvas_ = std::move(mouseToCanvas);
    touchToCanvas_ = std::move(touchToCanvas);
}

// Disconnecting first keeps this service to one handler on one window. The mappings ask the window
// at each event, so they follow its current letterbox.
void AdsService::ConnectWindow(Window& window) {
    DisconnectWindow();
    window_ = &window;
    SetPointerMapping([&window](Vector2 p) { return window.WindowToCanvas(p); },
                      [&window](Vector2 n) { return window.TouchToCanvas(n.x, n.y); });
    windowHandler_ = window.AddEventHandler([this](const SDL_Event& e) { return HandleEvent(e); });
}

void AdsService::DisconnectWindow() {
    if (!window_) return;
    window_->RemoveEventHandler(windowHandler_);
    window_ = nullptr;
    windowHandler_ = 0;
    // The mappings hold a reference to the window and must not outlive the connection.
    SetPointerMapping(nullptr, nullptr);
}

void AdsService::SetOverlayTexts(AdsOverlayTexts texts) {
    texts_ = std::move(texts);
    draw_->renderer = nullptr;  // the fonts follow the language
}

void AdsService::Draw(Renderer& renderer) {
    DrawCache& c = *draw_;
    // Fonts are loaded on the first draw with a renderer and again after SetOverlayTexts, not on
    // each frame.
    if (c.renderer != &renderer) {
        FontCache& fonts = renderer.fonts();
        c.renderer = &renderer;
        const FontFamily family = texts_.family;
        const auto bold = [&](int size) {
            return fonts.Load(UiText::FontPath(family, true), size, UiText::FontFace(family));
        };
        c.title = bold(68);
        c.body = fonts.Load(UiText::FontPath(family, false), 42, UiText::FontFace(family));
        // Only digits are drawn with this font, so it does not depend on the text family.
        c.number = fonts.Load(FontCache::COMFORTAA_BOLD, 190);
        c.button = bold(56);
        c.badge = bold(36);
    }

    // The video covers everything the game drew, like the ad's own screen on a phone.
    renderer.FillVerticalGradient({0.0f, 0.0f, CANVAS_W, CANVAS_H}, BACKGROUND_TOP, BACKGROUND_BOTTOM);

    // "Ad" badge, top-left, as real video ads carry one.
    const Rect badge{60.0f, 70.0f, 110.0f, 64.0f};
    renderer.FillRoundedRect(badge, 14.0f, TRACK);
    DrawCentredText(renderer, texts_.badge, c.badge, TEXT,
                    {badge.x + badge.w * 0.5f, badge.y + badge.h * 0.5f});

    DrawCentredText(renderer, texts_.title, c.title, TEXT, {CANVAS_W * 0.5f, 420.0f});

    const double length = std::max(0.0, settings_.videoSeconds);
    const double remaining = std::max(0.0, length - elapsed_);
    // The share of time left, with a guard against dividing by zero. At 5 of 20 seconds it is
    // 0.75, so the arc below runs from 0.25 of a turn (three o'clock) round to twelve.
    const float fraction = length > 0.0 ? static_cast<float>(remaining / length) : 0.0f;
    // The second test matters on the closing frame: CloseVideo has already cleared countdownOver_,
    // but elapsed_ still shows that the time ran out.
    const bool ended = countdownOver_ || remaining <= TIME_EPSILON;

    // The ring: a dim track, and the time left drawn clockwise from twelve o'clock.
    const float outer = RING_RADIUS;
    const float inner = RING_RADIUS - RING_THICKNESS;
    // from and to are fractions of a turn. Sine for x and minus cosine for y start at the top and
    // go clockwise, as y grows downwards: 0.25 on the outer edge is (790, 900).
    auto ring = [&](float from, float to, Color color) {
        // Three quarters of a turn gets 90 segments; even the shortest arc gets one, which also
        // keeps the division in point valid.
        const int segments = std::max(1, static_cast<int>(std::ceil(RING_SEGMENTS * (to - from))));
        auto point = [&](int i, float radius) {
            const float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
            const float angle = t * 2.0f * PI;
            return Vector2{RING_CENTRE.x + std::sin(angle) * radius,
                           RING_CENTRE.y - std::cos(angle) * radius};
        };
        vertices_.clear();
        for (int i = 0; i < segments; ++i) {
            const Vector2 o0 = point(i, outer), i0 = point(i, inner);
            const Vector2 o1 = point(i + 1, outer), i1 = point(i + 1, inner);
            // Each segment is a four-cornered piece split into two triangles sharing the edge i0
            // to o1, so a full ring takes 720 vertices.
            for (Vector2 p : {o0, i0, o1, i0, i1, o1})
                vertices_.push_back({p, color, {}});
        }
        renderer.DrawGeometry(nullptr, vertices_);
    };
    ring(0.0f, 1.0f, TRACK);
    if (ended) {
        ring(0.0f, 1.0f, ACCENT);
    } else if (fraction > 0.0f) {
        // Rounded ends on the arc.
        const float capRadius = RING_THICKNESS * 0.5f;
        // The middle of the band, radius 235, where a cap of radius 15 exactly spans its
        // thickness.
        const float mid = RING_RADIUS - capRadius;
        const float start = 1.0f - fraction;
        ring(start, 1.0f, ACCENT);
        const float a = start * 2.0f * PI;
        // This cap follows the moving end of the arc; the next one stays at twelve o'clock.
        renderer.FillCircle({RING_CENTRE.x + std::sin(a) * mid, RING_CENTRE.y - std::cos(a) * mid}, capRadius,
                            ACCENT);
        renderer.FillCircle({RING_CENTRE.x, RING_CENTRE.y - mid}, capRadius, ACCENT);
    }

    if (ended) {
        // A check mark: the reward is earned.
        const Vector2 a{RING_CENTRE.x - 95.0f, RING_CENTRE.y + 5.0f};
        const Vector2 b{RING_CENTRE.x - 25.0f, RING_CENTRE.y + 75.0f};
        const Vector2 d{RING_CENTRE.x + 105.0f, RING_CENTRE.y - 70.0f};
        renderer.DrawLine(a, b, 34.0f, ACCENT);
        renderer.DrawLine(b, d, 34.0f, ACCENT);
        // Half the line width as radius rounds the two ends and fills the corner at b.
        renderer.FillCircle(a, 17.0f, ACCENT);
        renderer.FillCircle(b, 17.0f, ACCENT);
        renderer.FillCircle(d, 17.0f, ACCENT);
    } else {
        // Rounded up, so 4.2 seconds left shows 5 and the last second shows 1; 0 is never drawn,
        // as ended takes over. The epsilon stops a tiny excess over 5 from showing 6.
        const int seconds = static_cast<int>(std::ceil(remaining - TIME_EPSILON));
        char number[16];
        std::snprintf(number, sizeof number, "%d", seconds);
        DrawCentredText(renderer, number, c.number, TEXT, RING_CENTRE);
    }

    DrawCentredText(renderer, ended ? texts_.earned : texts_.watching, c.body, ended ? TEXT : TEXT_DIM,
                    {CANVAS_W * 0.5f, RING_CENTRE.y + RING_RADIUS + 110.0f});

    // Drawn only for the outcome in which HandleTaps accepts clicks, and from the same rectangle
    // it tests, so the visible button and the active area stay together.
    if (settings_.outcome == AdOutcome::Interactive) {
        const Vector2 centre{BUTTON_RECT.x + BUTTON_RECT.w * 0.5f, BUTTON_RECT.y + BUTTON_RECT.h * 0.5f};
        if (ended) {
            renderer.FillRoundedRect(BUTTON_RECT, BUTTON_RECT.h * 0.5f,
                                     buttonArmed_ ? ACCENT_PRESSED : ACCENT);
            DrawCentredText(renderer, texts_.close, c.button, DARK_TEXT, centre);
        } else {
            renderer.FillRoundedRect(BUTTON_RECT, BUTTON_RECT.h * 0.5f,
                                     buttonArmed_ ? SKIP_FILL_PRESSED : SKIP_FILL);
            DrawCentredText(renderer, texts_.skip, c.button, TEXT, centre);
        }
    }
}

}  // namespace engine

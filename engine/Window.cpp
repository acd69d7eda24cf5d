#include "engine/Window.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Log.h"
#include "engine/QuietStderr.h"
#include "engine/Renderer.h"
#include "engine/SystemInfo.h"

#ifdef __EMSCRIPTEN__
namespace {
// A page holds one window.
engine::Window* pageWindow = nullptr;
}  // namespace

extern "C" {
// web/history.js
void chompchain_keep_back_in_page();
void chompchain_leave_page();

// The page's answer to the phone's back gesture: the back key, as the phone's system would send it.
EMSCRIPTEN_KEEPALIVE void chompchain_back_gesture() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Called by the page (web/page/start.js) when the browser brings it back from its back-forward cache: the
// game was away without hearing of it.
EMSCRIPTEN_KEEPALIVE void chompchain_page_restored() {
    if (pageWindow) pageWindow->NoteReturn();
}
}
#endif

namespace engine {

Window::Window() {
#ifdef __EMSCRIPTEN__
    pageWindow = this;
#endif
}

Window::~Window() {
    Close();
#ifdef __EMSCRIPTEN__
    if (pageWindow == this) pageWindow = nullptr;
#endif
}

void Window::Close() {
    if (sdlStarted_) SDL_DelEventWatch(&Window::WatchEvent, this);
    renderer_.reset();
    pacer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) {
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (settings_.headless) {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        }
    }
    sdlStarted_ = false;
}

Status Window::Open(const WindowSettings& settings) {
    Close();
    settings_ = settings;
    quit_ = false;
    minimized_ = false;
    focused_ = true;
    sideways_ = false;
    // Headless frames are all equal, the first included, so N frames are N × HEADLESS_FRAME_TIME.
    resumed_ = !settings.headless;
    if (settings.headless) {
        // Override, not default: a stray SDL_VIDEODRIVER in the environment must not open a real window.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    int started = 0;
    {
        // The display libraries' own complaints (no display, no runtime folder) stay off the terminal; the
        // error below says what is missing.
        const QuietStderr quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (started != 0) {
        const std::string why = SDL_GetError();
        if (settings.headless) {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            return Fail("SDL cannot start even with its dummy video driver (" + why + ")");
        }
        return Fail("cannot open a window: " + why + ". Without a display, run with --headless.");
    }
    sdlStarted_ = true;
    toldSuspended_ = false;
    SDL_AddEventWatch(&Window::WatchEvent, this);
    if (!settings.headless) {
        // Without a display SDL quietly falls back to drivers that draw nowhere; a window there would be a
        // game nobody sees. Only an explicit SDL_VIDEODRIVER may choose them.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* requested = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(requested && *requested)) {
            Close();
            return Fail(
                "cannot open a window: no display was found. Without a display, run with --headless.");
        }
    }
    IMG_Init(IMG_INIT_PNG);
#ifdef __EMSCRIPTEN__
    chompchain_keep_back_in_page();
#endif

    if (settings.headless) {
        auto software = Renderer::CreateSoftware(CANVAS_WIDTH, CANVAS_HEIGHT);
        if (!software) {
            Close();
            return software.error();
        }
        renderer_ = std::move(*software);
        windowWidth_ = CANVAS_WIDTH;
        windowHeight_ = CANVAS_HEIGHT;
        letterbox_ = Letterbox::Fit(CANVAS_WIDTH, CANVAS_HEIGHT, CANVAS_WIDTH, CANVAS_HEIGHT);
        renderer_->SetLetterbox(letterbox_);
        return {};
    }

    window_ =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        // The reason is read before Close, which may leave SDL another one.
        Failure failure{std::string("cannot open a window: ") + SDL_GetError() +
                        ". Without a display, run with --headless."};
        Close();
        return failure;
    }
    const Uint32 vsync = settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // Drawing in software, the frame goes to the window system as it is, not through an OpenGL texture
    // (which, without a graphics card, the CPU rasterises a second time: twice the frame's cost). Only the
    // software renderer shows frames through the window's surface; the environment may still ask otherwise.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // Without a graphics device OpenGL would be drawn by the CPU as well: SDL's own software renderer then
    // opens sooner (no OpenGL context to make), holds far less memory and draws a frame as fast. The
    // environment may still ask for another (SDL_RENDER_DRIVER).
    if (!SystemInfo::HasGraphicsDevice())
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_Renderer* sdl = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!sdl) {
        Log::Warning(std::string("No accelerated renderer, drawing in software: ") + SDL_GetError());
        sdl = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) {
        Failure failure{std::string("cannot draw in the window: ") + SDL_GetError()};
        Close();
        return failure;
    }
    renderer_ = std::make_unique<Renderer>(sdl, CANVAS_WIDTH, CANVAS_HEIGHT);
    UpdateLetterbox();
    PaceFrames(sdl);
    return {};
}

void Window::PaceFrames(SDL_Renderer* sdl) {
    pacer_.reset();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    std::string line = std::string("video: the '") + (info.name ? info.name : "unknown") + "' renderer";
#ifndef __EMSCRIPTEN__  // in a page the browser's animation frames pace the loop
    // A software renderer shows its frames through the window system, which waits for no refresh.
    const bool displayPaces =
        (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    if (settings_.vsync && !displayPaces) {
        SDL_DisplayMode mode{};
        const int hz =
            SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
        pacer_.emplace(1.0 / hz);
        line += ", frames paced to " + std::to_string(hz) + " Hz";
    }
#endif
    Log::Debug(line);
}

void Window::UpdateLetterbox() {
    if (!window_) return;
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(renderer_->sdl(), &ow, &oh);
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    const float ratio = windowWidth_ > 0 ? static_cast<float>(ow) / static_cast<float>(windowWidth_) : 1.0f;
    letterbox_ = Letterbox::Fit(ow, oh, CANVAS_WIDTH, CANVAS_HEIGHT, ratio);
    renderer_->SetLetterbox(letterbox_);
}

Vector2 Window::TouchToCanvas(float normalizedX, float normalizedY) const {
    return letterbox_.WindowToCanvas(
        {normalizedX * static_cast<float>(windowWidth_), normalizedY * static_cast<float>(windowHeight_)});
}

Window::HandlerId Window::AddEventHandler(EventHandler handler) {
    const HandlerId id = nextHandlerId_++;
    handlers_.push_back(std::make_unique<Handler>(Handler{id, std::move(handler)}));
    return id;
}

void Window::RemoveEventHandler(HandlerId id) {
    for (auto& h : handlers_)
        if (h->id == id) h->removed = true;
    handlersDirty_ = true;
    if (dispatching_ == 0) {
        std::erase_if(handlers_, [](const auto& h) { return h->removed; });
        handlersDirty_ = false;
    }
}

int Window::WatchEvent(void* window, SDL_Event* event) {
    static_cast<Window*>(window)->TrackSuspension(*event);
    return 0;
}

void Window::TrackSuspension(const SDL_Event& event) {
    if (event.type == SDL_APP_WILLENTERBACKGROUND) minimized_ = true;
    if (event.type == SDL_APP_DIDENTERFOREGROUND) minimized_ = false;
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                minimized_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                minimized_ = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused_ = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused_ = true;
                break;
            default:
                break;
        }
    }
    if (suspended() != toldSuspended_) {
        toldSuspended_ = suspended();
        if (onSuspendedChanged) onSuspendedChanged(toldSuspended_);
    }
}

void Window::DispatchEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) quit_ = true;
    if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateLetterbox();
    }
    // Sent by phones' systems when the device turns; desktops send none.
    if (event.type == SDL_DISPLAYEVENT && event.display.event == SDL_DISPLAYEVENT_ORIENTATION) {
        const auto orientation = static_cast<SDL_DisplayOrientation>(event.display.data1);
        sideways_ =
            orientation == SDL_ORIENTATION_LANDSCAPE || orientation == SDL_ORIENTATION_LANDSCAPE_FLIPPED;
    }
    TrackSuspension(event);
    // Even a suspension that ends before the next frame resets the clock.
    if (suspended()) resumed_ = wasAway_ = true;
    // Handlers added during this dispatch wait for the next event.
    ++dispatching_;
    const std::size_t count = handlers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Handler& h = *handlers_[i];
        if (h.removed) continue;
        if (h.function(event)) break;
    }
    --dispatching_;
    if (dispatching_ == 0 && handlersDirty_) {
        std::erase_if(handlers_, [](const auto& h) { return h->removed; });
        handlersDirty_ = false;
    }
}

void Window::RequestQuit() {
#ifdef __EMSCRIPTEN__
    // A page cannot close itself; it goes back to the page before the game.
    chompchain_leave_page();
#else
    quit_ = true;
#endif
}

bool Window::BeginFrame(float& deltaSeconds) {
    deltaSeconds = 0.0f;
    if (!renderer_) return false;
    if (pacer_) {
        // Before the events, so the frame sees the freshest input.
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
        if (const double wait = pacer_->WaitBeforeFrame(now); wait > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    SDL_Event event;
    while (!quit_ && SDL_PollEvent(&event))
        DispatchEvent(event);
#ifdef __EMSCRIPTEN__
    // A page cannot wait inside a frame (the browser would hear nothing more): frames go on while it is in
    // the background, each with no time in it, and a hidden page gets none at all.
    if (suspended()) resumed_ = true;
    // The page hears of no turn, so it looks: a finger for a pointer (a phone, a tablet) and a wide page.
    sideways_ =
        EM_ASM_INT({
            return window.matchMedia('(pointer: coarse)').matches && window.innerWidth > window.innerHeight
                       ? 1
                       : 0;
        }) != 0;
#else
    // In the background nothing runs: block on events until the player comes back.
    while (!quit_ && suspended()) {
        resumed_ = true;
        if (SDL_WaitEventTimeout(&event, 250)) DispatchEvent(event);
    }
#endif
    if (quit_) return false;

    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (resumed_) {
        deltaSeconds = 0.0f;
        resumed_ = false;
    } else if (const float step = settings_.headless ? HEADLESS_FRAME_TIME : settings_.fixedFrameSeconds;
               step > 0.0f) {
        deltaSeconds = step;
    } else {
        deltaSeconds = static_cast<float>(static_cast<double>(now - lastCounter_) /
                                          static_cast<double>(SDL_GetPerformanceFrequency()));
    }
    lastCounter_ = now;
    if (drawing) renderer_->BeginFrame();
    return true;
}

void Window::EndFrame() {
    if (renderer_ && drawing) renderer_->EndFrame();
}

}  // namespace engine

#include "tests/support/GameHarness.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiElement.h"

namespace testsupport {
namespace {

std::string DataDir() {
    if (const char* env = std::getenv("CHOMPCHAIN_DATA_DIR"); env && *env) return env;
    return std::string(CHOMPCHAIN_SOURCE_DIR) + "/data";
}

std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "harness";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

}  // namespace

GameHarness::GameHarness(std::uint32_t seed, bool autoplay)
    : GameHarness([seed, autoplay] {
          Options options;
          options.seed = seed;
          options.autoplay = autoplay;
          return options;
      }()) {}

GameHarness::GameHarness(Options options) : options_(std::move(options)) {
    static int harnesses = 0;
    profileDir_ =
        std::filesystem::temp_directory_path() / ("chompchain-e2e-" + std::to_string(::getpid()) + "-" +
                                                  TestName() + "-" + std::to_string(++harnesses));
    std::filesystem::remove_all(profileDir_);
    Start();
}

GameHarness::~GameHarness() {
    if (runtime_ && ::testing::Test::HasFailure()) {
        const std::string shot = profileDir_.string() + ".png";
        if (Screenshot(shot)) std::fprintf(stderr, "harness: the last frame is saved in %s\n", shot.c_str());
    }
    runtime_.reset();
    std::filesystem::remove_all(profileDir_);
}

void GameHarness::Start() {
    SDL_SetHintWithPriority(SDL_HINT_PREFERRED_LOCALES, options_.locale.c_str(), SDL_HINT_OVERRIDE);
    app::GameRuntime::Config config;
    config.dataDir = options_.dataDir.empty() ? DataDir() : options_.dataDir;
    config.profileDir = profileDir_.string();
    // Built sounds are kept in the build folder between the tests' runs, never in the user's cache.
    config.cacheDir = CHOMPCHAIN_SOURCE_DIR "/build/test-cache";
    config.headless = true;
    config.seed = options_.seed;
    config.serverUrl = options_.serverUrl;
    config.autoplay = options_.autoplay;
    auto created = app::GameRuntime::Create(config);
    if (!created) {
        ADD_FAILURE() << "the game did not start: " << created.error().message;
        return;
    }
    runtime_ = std::move(*created);
    if (options_.beforeFirstFrame) options_.beforeFirstFrame(*runtime_);
    Frames(1);  // the first frame runs the start routine
}

void GameHarness::Restart() {
    runtime_.reset();
    Start();
}

void GameHarness::Frames(int count) {
    for (int i = 0; i < count && runtime_; ++i)
        runtime_->Step(false);
}

void GameHarness::Advance(double seconds) {
    if (!runtime_) return;
    const double end = runtime_->scene().clock().Time() + seconds - 1e-6;
    while (runtime_->scene().clock().Time() < end)
        runtime_->Step(false);
}

bool GameHarness::AdvanceUntil(double seconds, const std::function<bool()>& done) {
    if (!runtime_) return false;
    const double end = runtime_->scene().clock().Time() + seconds;
    while (!done()) {
        if (!runtime_ || runtime_->scene().clock().Time() > end) return false;
        Frames(1);
    }
    return true;
}

void GameHarness::SendMouse(unsigned type, engine::Vector2 canvasPoint) {
    // The headless window is canvas-sized, so canvas pixels are window pixels.
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(canvasPoint.x);
        e.motion.y = static_cast<int>(canvasPoint.y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(canvasPoint.x);
        e.button.y = static_cast<int>(canvasPoint.y);
    }
    runtime_->window().DispatchEvent(e);
    pointer_ = canvasPoint;
}

void GameHarness::Press(engine::Vector2 canvasPoint) {
    SendMouse(SDL_MOUSEBUTTONDOWN, canvasPoint);
    Frames(1);
}

void GameHarness::MoveTo(engine::Vector2 canvasPoint) {
    SendMouse(SDL_MOUSEMOTION, canvasPoint);
    Frames(1);
}

void GameHarness::Release() {
    SendMouse(SDL_MOUSEBUTTONUP, pointer_);
    Frames(1);
}

void GameHarness::Tap(engine::Vector2 canvasPoint) {
    Press(canvasPoint);
    Release();
}

void GameHarness::Drag(engine::Vector2 from, engine::Vector2 to, int frames) {
    Press(from);
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        MoveTo(from + (to - from) * t);
    }
    Release();
}

void GameHarness::PressBack() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    runtime_->window().DispatchEvent(e);
    Frames(1);
    e.type = SDL_KEYUP;
    runtime_->window().DispatchEvent(e);
    Frames(1);
}

void GameHarness::SendWindowEvent(std::uint8_t windowEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    runtime_->window().DispatchEvent(e);
}

void GameHarness::SendOrientation(int orientation) {
    SDL_Event e{};
    e.type = SDL_DISPLAYEVENT;
    e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    e.display.data1 = orientation;
    runtime_->window().DispatchEvent(e);
}

void GameHarness::Type(std::string_view text) {
    // One text event carries at most 31 bytes; split between UTF-8 characters.
    while (!text.empty() && runtime_) {
        std::size_t n = std::min<std::size_t>(text.size(), sizeof(SDL_TextInputEvent::text) - 1);
        while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        text.copy(e.text.text, n);
        runtime_->window().DispatchEvent(e);
        text.remove_prefix(n);
        Frames(1);
    }
}

bool GameHarness::RunUntil(const std::function<bool()>& done, double realSecondsLimit) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSecondsLimit);
    while (runtime_ && !done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        runtime_->Step(false);
        // The frames run far faster than a socket answers; give the server's threads the processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return runtime_ != nullptr;
}

engine::GameObject* GameHarness::Find(std::string_view pathOrName) const {
    return runtime_ ? runtime_->canvas().Find(pathOrName) : nullptr;
}

bool GameHarness::IsShown(std::string_view pathOrName) const {
    const engine::GameObject* o = Find(pathOrName);
    return o && o->activeInHierarchy();
}

void GameHarness::Click(std::string_view pathOrName) {
    engine::GameObject* o = Find(pathOrName);
    if (!o || !o->activeInHierarchy()) {
        ADD_FAILURE() << "cannot click '" << pathOrName
                      << "': " << (o ? "it is hidden" : "there is no such element");
        return;
    }
    const engine::Rect r = runtime_->canvas().GetScreenRect(*o);
    Tap({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
}

engine::GameObject* GameHarness::TopmostAt(engine::Vector2 canvasPoint) const {
    if (!runtime_) return nullptr;
    runtime_->canvas().UpdateLayout();
    engine::UiElement* hit = runtime_->canvas().Raycast(canvasPoint);
    return hit ? &hit->gameObject() : nullptr;
}

std::string GameHarness::Label(std::string_view pathOrName) const {
    const engine::GameObject* o = Find(pathOrName);
    return o ? std::string(engine::Canvas::GetLabelText(*o)) : std::string();
}

void GameHarness::Snapshot(const std::string& name, bool settle) {
    if (settle) Frames(12);
    const char* dir = std::getenv("CHOMPCHAIN_SCREENSHOT_DIR");
    // One frame either way, so a test runs the same whether or not it saves its pictures.
    if (!dir || !*dir) return Frames(1);
    const std::string path = std::string(dir) + "/" + name + ".png";
    EXPECT_TRUE(Screenshot(path)) << "cannot save " << path;
}

bool GameHarness::Screenshot(const std::string& path) {
    if (!runtime_ || !runtime_->Step(true)) return false;
    return runtime_->SaveScreenshot(path).ok();
}

}  // namespace testsupport

#include "app/GameRuntime.h"

#include <SDL.h>

#include "app/AutoplayBot.h"
#include "app/EditTimeData.h"
#include "app/PreviewScene.h"
#include "app/SceneAssembly.h"
#include "app/SharedAssets.h"
#include "engine/Camera.h"
#include "engine/Haptics.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/RenderSystem.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteCache.h"
#include "engine/Window.h"
#include "engine/ads/AdsService.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiDemo.h"
#include "game/framework/ImageLoader.h"

namespace app {

// Declared in the order they must be built; members are destroyed in reverse, so the scene (whose components
// hold sprites, sounds and channels) goes before the systems, the window and the store.
struct GameRuntime::Parts {
    explicit Parts(const std::string& dataDir) : resources(dataDir) {}

    engine::Resources resources;
    EditTimeData data;
    std::unique_ptr<engine::PreferenceStore> store;
    engine::Window window;
    std::unique_ptr<engine::AudioDevice> audio;
    std::unique_ptr<engine::Haptics> haptics;
    std::unique_ptr<engine::AdsService> ads;
    engine::Camera camera;
    std::unique_ptr<SharedAssets> assets;
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<engine::RenderSystem> renderSystem;
    std::unique_ptr<engine::Input> input;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::Canvas> canvas;
    std::unique_ptr<engine::HttpClient> http;
    std::unique_ptr<AutoplayBot> bot;
    float lastDeltaSeconds = 0.0f;
    bool frameOpen = false;
    bool sideways = false;
};

GameRuntime::GameRuntime() = default;

GameRuntime::~GameRuntime() {
    if (!parts_) return;
    Parts& p = *parts_;
    // The emoji this run drew are read from the cache folder by the next one instead of being drawn again.
    if (p.window.isOpen()) {
        if (engine::Status kept = p.window.renderer().sprites().KeepEmoji(); !kept)
            engine::Log::Warning(kept.error().message);
    }
    p.bot.reset();
    if (p.ads) p.ads->OnShowingChanged = nullptr;  // it reaches into the scene's music player
    p.window.onSuspendedChanged = nullptr;
    p.canvas.reset();  // lets go of the UI elements, which live in the scene
    // The objects go while the systems they leave (physics, input) still exist; then the systems; then the
    // scene; then the shared assets the objects listened to.
    if (p.scene) p.scene->DestroyAll();
    p.physics.reset();
    p.input.reset();
    p.renderSystem.reset();
    p.http.reset();
    p.scene.reset();
    p.assets.reset();
    game::ImageLoader::Bind(nullptr, nullptr);
}

engine::Result<std::unique_ptr<GameRuntime>> GameRuntime::Create(const Config& config) {
    if (config.seed) engine::Random::Shared().Seed(*config.seed);
    std::unique_ptr<GameRuntime> runtime(new GameRuntime());
    runtime->parts_ = std::make_unique<Parts>(config.dataDir);
    Parts& p = *runtime->parts_;

    // Edit-time data first: a broken file stops the start with one message naming it.
    if (engine::Status loaded = p.data.Load(p.resources, config.cacheDir); !loaded) return loaded.error();

    auto opened = engine::PreferenceStore::Open(config.profileDir);
    if (!opened) return opened.error();
    p.store = std::move(*opened);

    engine::WindowSettings settings;
    settings.headless = config.headless;
    settings.fixedFrameSeconds = config.fixedFrameSeconds;
    settings.vsync = config.vsync;
    if (engine::Status windowOpened = p.window.Open(settings); !windowOpened) return windowOpened.error();
    game::ImageLoader::Bind(&p.window.renderer().sprites(), &p.resources);
    if (!config.cacheDir.empty()) p.window.renderer().sprites().SetEmojiCacheDir(config.cacheDir + "/emoji");

    engine::AudioDeviceSettings audioSettings;
    audioSettings.enabled = !config.headless;
    p.audio = std::make_unique<engine::AudioDevice>(audioSettings);
    // Like a phone app's, the sound stops where it is while the game is in the background.
    p.window.onSuspendedChanged = [&audio = *p.audio](bool suspended) { audio.SetPaused(suspended); };
    p.haptics = std::make_unique<engine::Haptics>(!config.headless);

    // The stand-in ads service sees pointer events before the game, so a video on screen swallows them.
    p.ads = std::make_unique<engine::AdsService>(p.data.ads.service);
    p.ads->ConnectWindow(p.window);

    p.scene = std::make_unique<engine::Scene>();
    p.renderSystem = std::make_unique<engine::RenderSystem>(*p.scene, p.window.renderer(), p.camera);
    p.scene->AddSystem(*p.renderSystem);
    p.input = std::make_unique<engine::Input>(*p.scene);
    p.input->SetTouchMapping([&p](engine::Vector2 n) { return p.window.TouchToCanvas(n.x, n.y); });
    p.input->SetMouseMapping([&p](engine::Vector2 w) { return p.window.WindowToCanvas(w); });
    p.window.AddEventHandler([&p](const SDL_Event& e) {
        p.input->HandleEvent(e);
        return false;
    });
    p.physics = std::make_unique<engine::PhysicsWorld>(*p.scene);
    // Backend answers are delivered at the start of a frame, on the main thread.
    p.http = std::make_unique<engine::HttpClient>();
    p.scene->AddSystem(*p.http);
    // The UI draws over the world: its system is added after the render system.
    engine::GameObject& canvasRoot = p.scene->CreateObject("Canvas");
    p.canvas = std::make_unique<engine::Canvas>(*p.scene, canvasRoot, &p.window.renderer(), p.input.get());

    if (config.preview) {
        BuildPreviewScene(*p.scene);
        engine::BuildUiDemoPanel(*p.scene, canvasRoot);
    } else {
        p.assets = std::make_unique<SharedAssets>(p.data, *p.store, p.resources);
        BuildGameScene(*p.scene, *p.assets,
                       Platform{*p.audio, *p.http, p.camera, p.window.renderer().sprites(), *p.ads, p.window,
                                *p.haptics, config.serverUrl});
    }
    p.scene->Start();
    if (config.autoplay && p.assets)
        p.bot = std::make_unique<AutoplayBot>(p.window, *p.canvas, p.camera, *p.ads, *p.scene, *p.assets);
    return runtime;
}

bool GameRuntime::Step(bool draw) {
    Parts& p = *parts_;
    // The previous frame is shown only now, so a screenshot can read it until the next step.
    if (p.frameOpen) p.window.EndFrame();
    p.frameOpen = false;
    p.window.drawing = draw;
    p.renderSystem->enabled = draw;
    p.canvas->drawing = draw;
    // The bot's touches are events like a finger's; they reach the input when the frame begins.
    if (p.bot) p.bot->Tick(p.lastDeltaSeconds);
    float deltaSeconds = 0.0f;
    if (!p.window.BeginFrame(deltaSeconds)) return false;
    p.lastDeltaSeconds = deltaSeconds;
    p.frameOpen = true;
    if (p.window.TakeReturn() && p.assets) p.assets->applicationResumedEvent.Raise();
    if (p.window.sideways() != p.sideways && p.assets) {
        p.sideways = p.window.sideways();
        p.assets->phoneSidewaysEvent.Raise(p.sideways);
    }
    // A video covers the game like another app: the scene gets no frames and no time while it shows.
    if (p.ads->IsShowing()) {
        p.ads->TickOverlay(deltaSeconds, draw ? &p.window.renderer() : nullptr);
    } else {
        p.ads->Update(deltaSeconds);
        p.scene->Tick(deltaSeconds);
    }
    return true;
}

engine::Status GameRuntime::SaveScreenshot(const std::string& path) {
    return parts_->window.renderer().SaveScreenshot(path);
}

engine::Scene& GameRuntime::scene() {
    return *parts_->scene;
}
engine::Window& GameRuntime::window() {
    return parts_->window;
}
engine::Input& GameRuntime::input() {
    return *parts_->input;
}
engine::Camera& GameRuntime::camera() {
    return parts_->camera;
}
engine::PreferenceStore& GameRuntime::store() {
    return *parts_->store;
}
const engine::Resources& GameRuntime::resources() const {
    return parts_->resources;
}
EditTimeData& GameRuntime::data() {
    return parts_->data;
}

SharedAssets* GameRuntime::assets() {
    return parts_->assets.get();
}
engine::AdsService& GameRuntime::ads() {
    return *parts_->ads;
}
engine::Haptics& GameRuntime::haptics() {
    return *parts_->haptics;
}
engine::AudioDevice& GameRuntime::audio() {
    return *parts_->audio;
}
AutoplayBot* GameRuntime::autoplay() {
    return parts_->bot.get();
}
engine::Canvas& GameRuntime::canvas() {
    return *parts_->canvas;
}

}  // namespace app

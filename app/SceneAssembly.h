#pragma once

#include <string>

namespace engine {
class AdsService;
class Window;
class Haptics;
class AudioDevice;
class Camera;
class HttpClient;
class SpriteCache;
class Scene;
}  // namespace engine

namespace app {

struct SharedAssets;

/// Builds the game's scene: the managers, the play field and the menus, with every listener bound as the
/// game's channel map says. Each area has its own file (GameplayAssembly, MenuAssembly, …); this one ties
/// them.
/// The platform services the scene's components are built on.
struct Platform {
    engine::AudioDevice& audio;
    engine::HttpClient& http;
    engine::Camera& camera;
    engine::SpriteCache& sprites;
    engine::AdsService& ads;
    engine::Window& window;
    engine::Haptics& haptics;
    std::string serverUrl;  // --server-url; empty: the configured server
};

void BuildGameScene(engine::Scene& scene, SharedAssets& assets, const Platform& platform);

}  // namespace app

#pragma once

namespace engine {
class AudioDevice;
class Scene;
}  // namespace engine

namespace app {

struct SharedAssets;

/// Builds the game's scene: the managers, the play field and the menus, with every listener bound as the
/// game's channel map says. Each area has its own file (GameplayAssembly, MenuAssembly, …); this one ties
/// them.
struct Platform {
    engine::AudioDevice& audio;
};

void BuildGameScene(engine::Scene& scene, SharedAssets& assets, const Platform& platform);

}  // namespace app

#pragma once

namespace engine {
class Scene;
}

namespace app {

struct SharedAssets;

/// Builds the game's scene: the managers, the play field and the menus, with every listener bound as the
/// game's channel map says. Each area has its own file (GameplayAssembly, MenuAssembly, …); this one ties
/// them.
void BuildGameScene(engine::Scene& scene, SharedAssets& assets);

}  // namespace app

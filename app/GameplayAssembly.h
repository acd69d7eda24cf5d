#pragma once

namespace engine {
class Scene;
}

namespace app {

struct Platform;
struct SharedAssets;

/// The play field: the food templates and their spawner, the ground, the character with its mouth and
/// cosmetics, the input and particle managers, and the round flow.
void BuildGameplay(engine::Scene& scene, SharedAssets& assets, const Platform& platform);

}  // namespace app

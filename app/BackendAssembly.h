#pragma once

namespace engine {
class Scene;
}

namespace app {

struct Platform;
struct SharedAssets;

/// The backend client: the NetworkManager object with its settings (base URLs, platform name, app version)
/// from settings.json, the --server-url override, its shared assets and channels, and a listener per request
/// channel. The start-up loader's listeners are the preloader's own.
void BuildBackend(engine::Scene& scene, SharedAssets& assets, const Platform& platform);

}  // namespace app

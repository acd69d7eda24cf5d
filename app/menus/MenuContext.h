#pragma once

#include <vector>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace game {
class Menu;
}

namespace app {
struct SharedAssets;
}

namespace app::menus {

/// What a screen's builder gets: where to build it, the shared assets to wire it to, and the manager's list
/// to add its menus to (the list's order is the order of Init and UpdateLocalization).
struct MenuContext {
    engine::Scene& scene;
    engine::GameObject& canvasRoot;
    SharedAssets& assets;
    std::vector<game::Menu*>& menus;
};

}  // namespace app::menus

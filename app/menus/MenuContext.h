#pragma once

#include <vector>

#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "game/framework/StringVariable.h"

namespace engine {
class Scene;
class UiButton;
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

/// How a screen behaves as a menu: whether the back key closes it, whether it plays the open and close
/// sounds.
struct MenuOptions {
    bool backCloses = true;
    bool sounds = true;
};

/// Wires `menu` to the menu channels (and sounds), lets it fade in and out, and adds it to the manager's
/// list.
void RegisterMenu(MenuContext& c, game::Menu& menu, game::StringVariable& id, MenuOptions options);

/// A close button: it goes through the manager, so the close sound plays and the stack of menus stays right.
void CloseOnClick(engine::UiButton& button, SharedAssets& a, game::StringVariable& id);

/// Every screen is made here: a full-screen object under the canvas named after its id, carrying its menu
/// component `T`, registered.
template <typename T>
T& MakeMenu(MenuContext& c, game::StringVariable& id, MenuOptions options = {}) {
    engine::GameObject& object = Fill(c.scene, c.canvasRoot, id.Value);
    auto& menu = object.AddComponent<T>();
    RegisterMenu(c, menu, id, options);
    return menu;
}

}  // namespace app::menus

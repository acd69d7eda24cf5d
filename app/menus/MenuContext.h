#pragma once

#include <vector>

#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "game/framework/StringVariable.h"
#include "game/menus/Menu.h"

namespace engine {
class Scene;
class UiButton;
}  // namespace engine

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

/// What a screen of `id` is given as a menu: the menu channels, and the sounds unless `options` leave them
/// out.
game::MenuWiring MenuWiringFor(MenuContext& c, game::StringVariable& id, MenuOptions options);

/// Lets `menu` fade in and out and adds it to the manager's list.
void RegisterMenu(MenuContext& c, game::Menu& menu);

/// A close button: it goes through the manager, so the close sound plays and the stack of menus stays right.
void CloseOnClick(engine::UiButton& button, SharedAssets& a, game::StringVariable& id);

/// Every screen is made here: a full-screen object under the canvas named after its id, carrying its menu
/// component `T` made with the menu's wiring and then `wiring` (the screen's own, for screens that have one),
/// registered.
template <typename T, typename... Wiring>
T& MakeMenu(MenuContext& c, game::StringVariable& id, MenuOptions options = {}, const Wiring&... wiring) {
    engine::GameObject& object = Fill(c.scene, c.canvasRoot, id.Value);
    auto& menu = object.AddComponent<T>(MenuWiringFor(c, id, options), wiring...);
    RegisterMenu(c, menu);
    return menu;
}

}  // namespace app::menus

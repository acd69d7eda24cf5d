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

/// Every screen is made in two steps: its object (full-screen under the canvas, named after its id), under
/// which the builder makes the widgets; then the screen itself on that object with AddMenu, given the menu's
/// wiring and `wiring` (its shared assets, channels and widgets), registered. The buttons are bound to the
/// screen after that.
inline engine::GameObject& MenuObject(MenuContext& c, game::StringVariable& id) {
    return Fill(c.scene, c.canvasRoot, id.Value);
}

template <typename T, typename... Wiring>
T& AddMenu(MenuContext& c, engine::GameObject& object, game::StringVariable& id, MenuOptions options,
           const Wiring&... wiring) {
    auto& menu = object.AddComponent<T>(MenuWiringFor(c, id, options), wiring...);
    RegisterMenu(c, menu);
    return menu;
}

/// A screen without widgets of its own to give it.
template <typename T, typename... Wiring>
T& MakeMenu(MenuContext& c, game::StringVariable& id, MenuOptions options = {}, const Wiring&... wiring) {
    return AddMenu<T>(c, MenuObject(c, id), id, options, wiring...);
}

}  // namespace app::menus

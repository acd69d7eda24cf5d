#pragma once

namespace engine {
class GameObject;
}

namespace app::menus {

struct MenuContext;

/// The backend's screens in the manager's order: the phone account, then the data choice (each built in its
/// own file, see Screens.h).
void BuildBackendMenus(MenuContext& context);

/// The small "Loading..." label the start-up load shows while it talks to the backend in the background. It
/// sits on the canvas overlay, above every menu, and takes no taps.
engine::GameObject& BuildLoadingText(MenuContext& context);

}  // namespace app::menus

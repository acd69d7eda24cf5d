#pragma once

namespace engine {
class GameObject;
}

namespace app::menus {

struct MenuContext;

/// The backend's screens: the data choice (SyncDataMenu) and the phone account (AccountMenu), wired to the
/// backend channels and added to the manager's list.
void BuildBackendMenus(MenuContext& context);

/// The small "Loading..." label the start-up load shows while it talks to the backend in the background. It
/// sits on the canvas overlay, above every menu, and takes no taps.
engine::GameObject& BuildLoadingText(MenuContext& context);

}  // namespace app::menus

/*
 * Connects a screen to the shared menu channels, the manager's list and the close request.
 */
#include "app/menus/MenuContext.h"

#include "app/SharedAssets.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiFade.h"
#include "game/menus/Menu.h"

namespace app::menus {

game::MenuWiring MenuWiringFor(MenuContext& c, game::StringVariable& id, MenuOptions options) {
    return {
        .id = id,
        .onCloseMenuEvent = c.assets.onCloseMenuEvent,
        .openMenuEvent = c.assets.openMenuEvent,
        .openMenuAudioSO = options.sounds ? &c.assets.sounds.menuOpen : nullptr,
        .closeMenuAudioSO = options.sounds ? &c.assets.sounds.menuClose : nullptr,
        .canCloseWithAndroidBackButton = options.backCloses,
    };
}

void RegisterMenu(MenuContext& c, game::Menu& menu) {
    menu.gameObject().AddComponent<engine::UiFade>();
    // The list keeps a raw pointer, so the menu must outlive its use there.
    c.menus.push_back(&menu);
}

void CloseOnClick(engine::UiButton& button, SharedAssets& a, game::StringVariable& id) {
    // The id's value is read at the click, not at binding, so both captured objects must outlive
    // the button.
    button.onClick.AddListener([&a, &id] { a.closeMenuEvent.Raise(id.Value); });
}

}  // namespace app::menus

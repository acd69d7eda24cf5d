#include "app/menus/MenuContext.h"

#include "app/SharedAssets.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiFade.h"
#include "game/menus/Menu.h"

namespace app::menus {

void RegisterMenu(MenuContext& c, game::Menu& menu, game::StringVariable& id, MenuOptions options) {
    menu.id = &id;
    menu.onCloseMenuEvent = &c.assets.onCloseMenuEvent;
    menu.openMenuEvent = &c.assets.openMenuEvent;
    menu.canCloseWithAndroidBackButton = options.backCloses;
    menu.gameObject().AddComponent<engine::UiFade>();
    if (options.sounds) {
        menu.openMenuAudioSO = &c.assets.sounds.menuOpen;
        menu.closeMenuAudioSO = &c.assets.sounds.menuClose;
    }
    c.menus.push_back(&menu);
}

void CloseOnClick(engine::UiButton& button, SharedAssets& a, game::StringVariable& id) {
    button.onClick.AddListener([&a, &id] { a.closeMenuEvent.Raise(id.Value); });
}

}  // namespace app::menus

/*
 * Builds a modal message box: a scrim, a dialog with an icon, a blank label and a single button.
 * The label and button exist before the menu component because its wiring takes references to
 * them.
 */
#include "app/menus/Screens.h"

#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/menus/MessageMenu.h"

namespace app::menus {

using engine::GameObject;
using engine::UiText;

void BuildMessageMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    GameObject& root = MenuObject(c, a.messageMenuID);
    engine::Scene& s = c.scene;
    Scrim(c.scene, root);

    GameObject& panel = Dialog(s, root, {0, 0}, {900, 720});
    Emoji(s, panel, "Icon", "💬", TOP, {0, 110}, 130);
    UiText& message = TextAt(s, panel, "MessageText", "", TOP, {0, 340}, {800, 280}, 46, palette::INK);
    engine::UiButton& close =
        Button(s, panel, "MessageCloseButton", "OK", TOP, {0, 590}, {520, 150}, palette::ACCENT);

    auto& menu =
        AddMenu<game::MessageMenu>(c, root, a.messageMenuID, {false, true},
                                   game::MessageMenu::Wiring{.messageText = message, .closeButton = close});
    // The capture refers to the menu component itself, not to a local, so it stays valid after
    // this function returns, as long as the component lives.
    close.onClick.AddListener([&menu] { menu.CloseMenu(); });
}

}  // namespace app::menus


#include "game/menus/Blocker.h"
#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "app/menus/Screens.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSpinner.h"
#include "engine/ui/UiText.h"

namespace app::menus {

using engine::Color;
using engine::GameObject;
using engine::TextAlignH;
using engine::UiImage;
using engine::UiText;
using engine::Vector2;

void BuildBlocker(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::Blocker>(c, a.blockerID, {false, false});
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    // Invisible, but it takes every tap meant for the menus beneath.
    Card(Fill(s, root, "TapCatcher"), Color(0, 0, 0, 0), 0);
    GameObject& badge = Box(s, root, "Badge", CENTRE, {}, {200, 200});
    Card(badge, Color(0.18f, 0.19f, 0.26f, 0.75f), 48).raycastTarget = false;
    engine::UiSpinner::Build(s, Box(s, badge, "Spinner", CENTRE, {}, {110, 110}), 8, 24, Color::White());
}

}  // namespace app::menus

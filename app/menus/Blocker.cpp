/*
 * Builds a screen that holds back input: a transparent card over the whole area takes the taps,
 * while a dark badge with a spinner in the centre shows that something is in progress.
 */
#include "app/menus/Screens.h"

#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSpinner.h"
#include "engine/ui/UiText.h"
#include "game/menus/Blocker.h"

namespace app::menus {

using engine::Color;
using engine::GameObject;

void BuildBlocker(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::Blocker>(c, a.blockerID, {false, false});
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    // Invisible, but it takes every tap meant for the menus beneath.
    Card(Fill(s, root, "TapCatcher"), Color(0, 0, 0, 0), 0);
    GameObject& badge = Box(s, root, "Badge", CENTRE, {}, {200, 200});
    // The badge is only decoration, so it is left out of hit testing and the card behind it
    // remains the one target.
    Card(badge, Color(0.18f, 0.19f, 0.26f, 0.75f), 48).raycastTarget = false;
    engine::UiSpinner::Build(s, Box(s, badge, "Spinner", CENTRE, {}, {110, 110}), 8, 24, Color::White());
}

}  // namespace app::menus

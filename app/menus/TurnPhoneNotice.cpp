#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "app/menus/Screens.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace app::menus {

void BuildTurnPhoneNotice(MenuContext& c) {
    engine::Scene& s = c.scene;
    engine::Canvas* canvas = s.GetSystem<engine::Canvas>();
    engine::GameObject& parent = canvas ? canvas->overlayRoot() : c.canvasRoot;
    // The holder stays active to hear the channel; the notice under it comes and goes.
    engine::GameObject& holder = Fill(s, parent, "TurnPhone");
    engine::GameObject& notice = Fill(s, holder, "TurnPhoneNotice");
    // Opaque and taking every tap: sideways, the game is a strip too narrow to play or read.
    Card(notice, palette::PAPER, 0);
    engine::GameObject& card = Panel(s, notice, "Card", CENTRE, {0, 0}, {860, 900});
    Emoji(s, card, "Phone", "📱", TOP, {0, 300}, 300);
    engine::UiText& text =
        Bold(LocalizedTextAt(s, card, "Message", "Turn Phone Upright", TOP, {0, 640}, {760, 300}, 80),
             palette::INK);
    text.wrap = true;
    notice.SetActive(false);
    Listen(holder, c.assets.phoneSidewaysEvent,
           [&notice](const bool& sideways) { notice.SetActive(sideways); });
}

}  // namespace app::menus

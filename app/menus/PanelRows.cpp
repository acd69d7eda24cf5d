/*
 * Lays out panel screens in rows measured from the panel's top-left corner. ModalPanel makes the
 * panel, and the title and paragraph rows are then placed on it through At.
 */
#include "app/menus/PanelRows.h"

#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace app::menus::rows {

engine::GameObject& At(engine::Scene& scene, engine::GameObject& parent, std::string_view name, float x,
                       float y, float w, float h) {
    return Box(scene, parent, name, {0.0f, 0.0f}, {x, y}, {w, h}, {0.0f, 0.0f});
}

engine::GameObject& ModalPanel(engine::Scene& scene, engine::GameObject& menu, float height) {
    Scrim(scene, menu);
    // Created before the panel so that it draws behind it. It is 8 wider, 10 taller and 14 lower,
    // so 4 px show at each side and 19 below, while its top edge stays hidden.
    engine::GameObject& shadow =
        Box(scene, menu, "PanelShadow", {0.5f, 0.5f}, {0.0f, 14.0f}, {PANEL_WIDTH + 8.0f, height + 10.0f});
    Card(shadow, engine::Color(0.1f, 0.05f, 0.1f, 0.18f), 60.0f).raycastTarget = false;
    engine::GameObject& panel = Box(scene, menu, "Panel", {0.5f, 0.5f}, {}, {PANEL_WIDTH, height});
    Card(panel, palette::CARD, 56.0f);
    return panel;
}

engine::UiText& TitleRow(engine::Scene& scene, engine::GameObject& panel, const std::string& key, float y) {
    // Starting at 40 and 880 wide, the row ends at 920 and keeps the same margin on the right.
    engine::GameObject& row = At(scene, panel, "Title", MARGIN, y, INNER, 90.0f);
    return Bold(LocalizedText(scene, row, key, 64));
}

engine::UiText& Paragraph(engine::Scene& scene, engine::GameObject& panel, std::string_view name,
                          const std::string& key, float y, float height) {
    engine::GameObject& row = At(scene, panel, name, MARGIN, y, INNER, height);
    return LocalizedText(scene, row, key, 40, palette::MUTED);
}

}  // namespace app::menus::rows

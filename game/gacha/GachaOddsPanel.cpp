/*
 * Fills and shows the list of chances on the gacha screen. Show activates the panel and then calls
 * Refresh, which reads the catalogue and the inventory anew on each call, so only the row objects
 * are kept between calls.
 */
#include "game/gacha/GachaOddsPanel.h"

#include <cstdio>

#include "engine/GameObject.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/EquipCollection.h"
#include "game/framework/GameUtil.h"
#include "game/gacha/GachaMenu.h"
#include "game/menus/MenuText.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {
std::string GachaOddsPanel::FormatChance(int count) {
    if (count <= 0) return "0%";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", 100.0 / count);
    std::string text = buffer;
    // The decimal point stops this loop: 20 items give 5.00, then "5.", then 5, while a single
    // item gives 100.00 and keeps the zeros of 100.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text + "%";
}

void GachaOddsPanel::Show() {
    gameObject().SetActive(true);
    Refresh();
}

void GachaOddsPanel::Hide() {
    gameObject().SetActive(false);
}

// Also false while a parent is inactive, even if the panel itself was left on.
bool GachaOddsPanel::IsShown() const {
    return gameObject().activeInHierarchy();
}

void GachaOddsPanel::Refresh() {
    const auto& items = equipCollection.Array();
    const int count = static_cast<int>(items.size());
    descriptionText.SetText(MenuText::Filled("Gacha Odds Description {0}", std::to_string(count)));
    duplicateText.SetText(MenuText::Filled("Duplicate Cost Description {0}",
                                           GameUtil::FormatDouble(GachaMenu::GACHA_DUPLICATE_GOLD)));
    const std::string chance = FormatChance(count);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Rows are taken from the pool once and reused by position. Since i rises by one and each
        // miss appends one row, rows[i] exists below.
        if (i == rows.size()) {
            engine::GameObject& row =
                dynamicPoolSO.GetObjectFromPool(rowTemplate, &rowHolder.transform(), 100);
            row.SetAsLastSibling();
            rows.push_back(&row);
        }
        engine::GameObject& row = *rows[i];
        row.name = "Odds " + std::to_string(items[i].id);
        if (engine::GameObject* icon = row.Find("Icon"))
            if (auto* image = icon->GetComponent<engine::UiImage>()) image->sprite = items[i].image;
        if (engine::GameObject* label = row.Find("Chance"))
            if (auto* text = label->GetComponentInChildren<engine::UiText>()) text->SetText(chance);
        if (engine::GameObject* owned = row.Find("Owned"))
            owned->SetActive(playerPrefSO.HasEquip(items[i].id));
    }
}

}  // namespace game

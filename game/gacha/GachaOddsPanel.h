#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {
class GameObject;
class UiText;
}  // namespace engine

namespace game {

class DynamicPoolSO;
class EquipCollection;
class PlayerPrefSO;

/// What the GachaOddsPanel works with (shared assets, channels and its widgets), given when it is added.
struct GachaOddsPanelWiring {
    PlayerPrefSO& playerPrefSO;
    const EquipCollection& equipCollection;
    DynamicPoolSO& dynamicPoolSO;
    /// A template built by a factory: children "Icon" (an image), "Chance" (a label) and "Owned" (the mark).
    engine::GameObject& rowTemplate;
    engine::GameObject& rowHolder;
    engine::UiText& descriptionText;
    engine::UiText& duplicateText;
};

/// The gacha's odds: every item of the catalogue with its chance (all the same), what a duplicate costs,
/// and which items the player owns already. It sits on the gacha screen, over the grid.
class GachaOddsPanel : public engine::Component, public GachaOddsPanelWiring {
  public:
    using Wiring = GachaOddsPanelWiring;
    explicit GachaOddsPanel(const Wiring& wiring) : Wiring(wiring) {}

    // Its own parts and settings, set by its builder.

    /// One row per catalogue item, in catalogue order.
    std::vector<engine::GameObject*> rows;

    void Show();
    void Hide();
    bool IsShown() const;
    /// Rewrites the texts and the rows from the catalogue and the inventory.
    void Refresh();

    /// A chance of 1 in `count` as a percentage with at most two decimals: "5%", "14.29%".
    static std::string FormatChance(int count);
};

}  // namespace game

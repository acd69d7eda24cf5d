#pragma once

#include "engine/Component.h"
#include "game/profile/EquipType.h"

namespace engine {
class UiImage;
}

namespace game {

class EquipCollection;
class PlayerPrefSO;

/// The UI twin of PlayerEquipSlot: shows the item worn in one slot on the gacha screen's picture of the
/// character.
class PlayerEquipSlotImage : public engine::Component {
  public:
    // Edit-time wiring.
    EquipType equipType = EquipType::Eyewear;
    engine::UiImage* image = nullptr;
    PlayerPrefSO* playerPrefSO = nullptr;
    const EquipCollection* equipCollection = nullptr;

    /// Shows the worn item's picture, or hides the slot when nothing is worn there.
    void UpdateEquip();

  protected:
    /// Whenever the picture is shown, it shows what is worn now.
    void OnEnable() override { UpdateEquip(); }
};

}  // namespace game

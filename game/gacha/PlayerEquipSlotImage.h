#pragma once

#include "engine/Component.h"
#include "game/profile/EquipType.h"

namespace engine {
class UiImage;
}

namespace game {

class EquipCollection;
class PlayerPrefSO;

/// The shared assets and channels the PlayerEquipSlotImage works with, given when it is added (its widgets
/// are its builder's).
struct PlayerEquipSlotImageWiring {
    PlayerPrefSO& playerPrefSO;
    const EquipCollection& equipCollection;
};

/// The UI twin of PlayerEquipSlot: shows the item worn in one slot on the gacha screen's picture of the
/// character.
class PlayerEquipSlotImage : public engine::Component, public PlayerEquipSlotImageWiring {
  public:
    using Wiring = PlayerEquipSlotImageWiring;
    explicit PlayerEquipSlotImage(const Wiring& wiring) : Wiring(wiring) {}

    // Its own parts and settings, set by its builder.
    EquipType equipType = EquipType::Eyewear;
    engine::UiImage* image = nullptr;

    /// Shows the worn item's picture, or hides the slot when nothing is worn there.
    void UpdateEquip();

  protected:
    /// Whenever the picture is shown, it shows what is worn now.
    void OnEnable() override { UpdateEquip(); }
};

}  // namespace game

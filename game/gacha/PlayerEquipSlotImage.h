#pragma once

#include "engine/Component.h"
#include "game/profile/EquipType.h"

namespace engine {
class UiImage;
}

namespace game {

class EquipCollection;
class PlayerPrefSO;

/// What the PlayerEquipSlotImage works with (shared assets, channels and its widgets), given when it is
/// added.
struct PlayerEquipSlotImageWiring {
    PlayerPrefSO& playerPrefSO;
    const EquipCollection& equipCollection;
    engine::UiImage& image;
};

/// The UI twin of PlayerEquipSlot: shows the item worn in one slot on the gacha screen's picture of the
/// character.
class PlayerEquipSlotImage : public engine::Component, public PlayerEquipSlotImageWiring {
  public:
    using Wiring = PlayerEquipSlotImageWiring;
    explicit PlayerEquipSlotImage(const Wiring& wiring) : Wiring(wiring) {}

    // Set by its builder.
    EquipType equipType = EquipType::Eyewear;

    /// Shows the worn item's picture, or hides the slot when nothing is worn there.
    void UpdateEquip();

  protected:
    /// Whenever the picture is shown, it shows what is worn now.
    void OnEnable() override { UpdateEquip(); }
};

}  // namespace game

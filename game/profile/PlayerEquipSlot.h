#pragma once

#include "engine/Component.h"
#include "game/profile/EquipType.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class EquipCollection;
class PlayerPrefSO;

/// What a slot shows and where, given when it is added.
struct PlayerEquipSlotWiring {
    EquipType equipType = EquipType::Eyewear;
    engine::SpriteRenderer& spriteRenderer;
    /// Optional, both or neither: a character without a profile wears nothing.
    PlayerPrefSO* playerPrefSO = nullptr;
    const EquipCollection* equipCollection = nullptr;
};

/// Shows the item worn in one slot on a picture of the character (the playing character, the gacha preview).
class PlayerEquipSlot : public engine::Component, public PlayerEquipSlotWiring {
  public:
    using Wiring = PlayerEquipSlotWiring;
    explicit PlayerEquipSlot(const Wiring& wiring) : Wiring(wiring) {}

    /// Shows the worn item's picture, or hides the slot when nothing is worn there.
    void UpdateEquip();
};

}  // namespace game

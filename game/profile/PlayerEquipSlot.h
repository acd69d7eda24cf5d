#pragma once

#include "engine/Component.h"
#include "game/profile/EquipType.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class EquipCollection;
class PlayerPrefSO;

/// Shows the item worn in one slot on a picture of the character (the playing character, the gacha preview).
class PlayerEquipSlot : public engine::Component {
  public:
    // Edit-time wiring.
    EquipType equipType = EquipType::Eyewear;
    engine::SpriteRenderer* spriteRenderer = nullptr;
    PlayerPrefSO* playerPrefSO = nullptr;
    const EquipCollection* equipCollection = nullptr;

    /// Shows the worn item's picture, or hides the slot when nothing is worn there.
    void UpdateEquip();
};

}  // namespace game

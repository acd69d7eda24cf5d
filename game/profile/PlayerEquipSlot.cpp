/*
 * Looks up the item worn in one slot and puts its picture on the sprite renderer, or hides the
 * renderer when the lookup finds no entry.
 */
#include "game/profile/PlayerEquipSlot.h"

#include "engine/SpriteRenderer.h"
#include "game/framework/EquipCollection.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void PlayerEquipSlot::UpdateEquip() {
    if (!playerPrefSO || !equipCollection) return;
    const EquipModel* entry = equipCollection->Get(playerPrefSO->GetEquipAtSlot(equipType));
    if (entry) {
        spriteRenderer.sprite = entry->image;
        spriteRenderer.SetEnabled(true);
    } else {
        spriteRenderer.SetEnabled(false);
    }
}

}  // namespace game

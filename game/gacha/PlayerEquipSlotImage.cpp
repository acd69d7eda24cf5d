/*
 * Looks up the item worn in one slot and shows its picture, hiding the image's object when the
 * catalogue returns no entry.
 */
#include "game/gacha/PlayerEquipSlotImage.h"

#include "engine/GameObject.h"
#include "engine/ui/UiImage.h"
#include "game/framework/EquipCollection.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void PlayerEquipSlotImage::UpdateEquip() {
    const EquipModel* entry = equipCollection.Get(playerPrefSO.GetEquipAtSlot(equipType));
    if (entry) image.sprite = entry->image;
    image.gameObject().SetActive(entry != nullptr);
}

}  // namespace game

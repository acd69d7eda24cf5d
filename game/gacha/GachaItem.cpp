/*
 * Draws one catalogue item as a button and toggles wearing it when tapped. Init binds the model
 * and look, and the other methods read ownership from the player profile each time, so a button
 * without a model counts as not owned.
 */
#include "game/gacha/GachaItem.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/EquipModel.h"
#include "game/framework/GameEvent.h"
#include "game/gacha/GachaItemUiData.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void GachaItem::Init(const EquipModel& equipModel_, const GachaItemUiData& uiData) {
    // Only the address is kept, so the model must stay in place while this button uses it.
    equipModel = &equipModel_;
    previewImage.sprite = equipModel->image;
    uiData.bgSprite.ApplyTo(bg);
    uiData.equippedHighlightSprite.ApplyTo(equippedHighlightBorder);
    button.disabledColor = uiData.bgDisabledSprite;
    UpdateIsUnlocked();
    RollHighlight(false);
    equippedHighlightBorder.gameObject().SetActive(playerPrefSO.IsEquippedEquip(equipModel->id));
    // Named after the item, so a test (or a developer reading the tree) finds it by identifier.
    gameObject().name = "GachaItem " + std::to_string(equipModel->id);
}

// Enables an owned item even during a roll; a caller that wants it locked must call
// SetIsInteractable(false) afterwards.
void GachaItem::UpdateIsUnlocked() {
    const bool owned = equipModel && playerPrefSO.HasEquip(equipModel->id);
    previewImage.color = owned ? engine::Color::White() : engine::Color::Black();
    button.SetInteractable(owned);
}

void GachaItem::SetIsInteractable(bool isInteractable) {
    const bool owned = equipModel && playerPrefSO.HasEquip(equipModel->id);
    button.SetInteractable(isInteractable && owned);
}

void GachaItem::OnEquipClick() {
    if (!equipModel || !playerPrefSO.HasEquip(equipModel->id)) return;
    // Toggled first, so the refresh and the save both see the new outfit.
    playerPrefSO.ToggleWear(equipModel->id);
    refreshPlayerInfoEvent.Raise();
    playerPrefSO.SaveUserInPlayerPref();
    networkSaveMeEvent.Raise(false);
}

void GachaItem::RollHighlight(bool isShow) {
    rollHighlightBorder.SetActive(isShow);
}

}  // namespace game

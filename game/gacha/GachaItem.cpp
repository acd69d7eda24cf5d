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
    equipModel = &equipModel_;
    if (previewImage) previewImage->sprite = equipModel->image;
    uiData.bgSprite.ApplyTo(bg);
    uiData.equippedHighlightSprite.ApplyTo(equippedHighlightBorder);
    if (button) button->disabledColor = uiData.bgDisabledSprite;
    UpdateIsUnlocked();
    RollHighlight(false);
    if (equippedHighlightBorder)
        equippedHighlightBorder->gameObject().SetActive(playerPrefSO.IsEquippedEquip(equipModel->id));
    // Named after the item, so a test (or a developer reading the tree) finds it by identifier.
    gameObject().name = "GachaItem " + std::to_string(equipModel->id);
}

void GachaItem::UpdateIsUnlocked() {
    const bool owned = equipModel && playerPrefSO.HasEquip(equipModel->id);
    if (previewImage) previewImage->color = owned ? engine::Color::White() : engine::Color::Black();
    if (button) button->SetInteractable(owned);
}

void GachaItem::SetIsInteractable(bool isInteractable) {
    const bool owned = equipModel && playerPrefSO.HasEquip(equipModel->id);
    if (button) button->SetInteractable(isInteractable && owned);
}

void GachaItem::OnEquipClick() {
    if (!equipModel || !playerPrefSO.HasEquip(equipModel->id)) return;
    playerPrefSO.ToggleWear(equipModel->id);
    refreshPlayerInfoEvent.Raise();
    playerPrefSO.SaveUserInPlayerPref();
    networkSaveMeEvent.Raise(false);
}

void GachaItem::RollHighlight(bool isShow) {
    if (rollHighlightBorder) rollHighlightBorder->SetActive(isShow);
}

}  // namespace game

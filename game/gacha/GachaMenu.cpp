/*
 * Runs the gacha screen, where gold buys a random catalogue item. OpenMenu clears what the last
 * visit left behind, then UpdatePlayerInfo fills the grid. A tap on the spin draws the result,
 * charges and saves it, and only then starts the routine that hops the highlight and shows the
 * reveal, so the animation decides nothing. While isSpinningGacha is set, closing, the odds and
 * another spin are refused, and a refresh leaves the spin button alone.
 */
#include "game/gacha/GachaMenu.h"
#include "engine/ui/UiImage.h"
#include "game/menus/MenuText.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/ads/VideoAdsButton.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/EquipCollection.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameUtil.h"
#include "game/gacha/GachaItem.h"
#include "game/gacha/GachaOddsPanel.h"
#include "game/gacha/PlayerEquipSlotImage.h"
#include "game/menus/LocaleText.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

// Empties the button map, which UpdatePlayerInfo fills on demand, and hides the template so that
// it does not stand in the grid itself. If two looks share an equipType, the later one wins.
void GachaMenu::Init() {
    Menu::Init();
    gachaItems.clear();
    gachaGoldText.SetText(GameUtil::FormatDouble(GACHA_GOLD));
    gachaVideoGoldText.SetText(GameUtil::FormatDouble(GACHA_VIDEO_GOLD));
    gachaItemTemplate.gameObject().SetActive(false);
    gachaItemUiDataDict.clear();
    for (const GachaItemUiData& data : gachaItemUiDatas)
        gachaItemUiDataDict[data.equipType] = data;
    videoAdsButton.Init(GameDelegate([this] { OnShowAdsSuccess(); }));
}

void GachaMenu::OpenMenu() {
    Menu::OpenMenu();
    // Cleared before UpdatePlayerInfo, which reads it to decide whether items can be tapped and
    // whether the spin button is updated.
    isSpinningGacha = false;
    videoAdsButton.Reset();
    oddsPanel.Hide();
    revealPanel.SetActive(false);
    UpdateSpinGachaIem(-1);
    UpdatePlayerInfo();
}

void GachaMenu::CloseMenu() {
    if (isSpinningGacha) return;
    if (oddsPanel.IsShown()) {
        oddsPanel.Hide();
        return;
    }
    Menu::CloseMenu();
}

void GachaMenu::UpdateLocalization() {
    std::vector<LocaleText*> labels;
    gameObject().GetComponentsInChildren(labels);
    for (LocaleText* label : labels)
        label->UpdateLocalization();
    oddsPanel.Refresh();
}

void GachaMenu::UpdatePlayerInfo() {
    const std::int64_t gold = playerPrefSO.userModel().gold;
    goldText.SetText(GameUtil::FormatDouble(static_cast<double>(gold)));
    for (const EquipModel& item : equipCollection.Array()) {
        const auto key = static_cast<std::int32_t>(item.id);
        // Looking up a new id inserts a null pointer, so null here means the item has no button
        // yet. Later refreshes reuse the stored one.
        GachaItem*& button = gachaItems[key];
        if (!button) {
            button = &dynamicPoolSO.GetObjectFromPool(gachaItemTemplate, &gachaItemHolder.transform(), 100);
            button->gameObject().SetAsLastSibling();
        }
        const auto look = gachaItemUiDataDict.find(item.equipType);
        button->Init(item, look != gachaItemUiDataDict.end() ? look->second : GachaItemUiData{});
        button->SetIsInteractable(!isSpinningGacha);
    }
    for (PlayerEquipSlotImage* slot : playerEquipSlots)
        if (slot) slot->UpdateEquip();
    // During a roll SetIsSpinningGacha holds the button off, and a refresh must not switch it on
    // again.
    if (!isSpinningGacha) EnableSpinGachaButton(gold >= GACHA_GOLD);
    oddsPanel.Refresh();
}

void GachaMenu::EnableSpinGachaButton(bool isEnable) {
    spinGachaButton.SetInteractable(isEnable);
    spinGachaButtonBlackOverlay.SetActive(!isEnable);
}

// Draws evenly over the whole catalogue, owned items included, so duplicates come up. The
// catalogue must not be empty; OnSpinGachaClick checks that first.
std::int32_t GachaMenu::DrawItem() const {
    const auto& items = equipCollection.Array();
    const int index = engine::Random::Shared().Range(0, static_cast<int>(items.size()));
    return static_cast<std::int32_t>(items[static_cast<std::size_t>(index)].id);
}

void GachaMenu::OnSpinGachaClick() {
    if (isSpinningGacha) return;
    if (equipCollection.Array().empty()) {
        engine::Log::Error("Gacha catalogue is empty");
        return;
    }
    UserModel& user = playerPrefSO.userModel();
    // The button is off below the price, but a tap queued behind a refresh must not overdraw the gold.
    if (user.gold < GACHA_GOLD) return;
    const std::int32_t winSkinID = DrawItem();
    // Must be read before AddEquip, after which the item would count as owned.
    const bool isNew = !playerPrefSO.HasEquip(winSkinID);
    revealPanel.SetActive(false);
    // From 5000 gold, a duplicate leaves 2500 and a new item leaves 0. The check against the full
    // price covers both branches, so neither can go negative.
    if (!isNew) {
        user.gold -= GACHA_DUPLICATE_GOLD;
    } else {
        user.gold -= GACHA_GOLD;
        playerPrefSO.AddEquip(winSkinID);
    }
    playerPrefSO.SaveUserInPlayerPref();
    networkSaveMeEvent.Raise(true);
    StartRoutine(SpinGacha(winSkinID, isNew));
}

engine::Routine GachaMenu::SpinGacha(std::int32_t winSkinID, bool isNew) {
    SetIsSpinningGacha(true);
    // A single-item catalogue has no other item to hop to.
    const bool canAvoidRepeat = equipCollection.Array().size() > 1;
    // Six hops of 0.4 s bring this to 2.4 and end the loop; the winner's own 0.4 s makes the roll
    // 2.8 s.
    float waited = 0.0f;
    do {
        std::int32_t hop = DrawItem();
        while (canAvoidRepeat && hop == lastSpinGachaItem)
            hop = DrawItem();
        UpdateSpinGachaIem(hop);
        waited += GACHA_SPIN_WAIT_SECOND;
        co_await engine::WaitSeconds(GACHA_SPIN_WAIT_SECOND);
    } while (waited < GACHA_SPIN_SECONDS);
    UpdateSpinGachaIem(winSkinID);
    co_await engine::WaitSeconds(GACHA_SPIN_WAIT_SECOND);
    SetIsSpinningGacha(false);
    refreshPlayerInfoEvent.Raise();

    // The reveal: the won item large, new or a duplicate's gold back.
    const EquipModel* won = equipCollection.Get(winSkinID);
    if (!won) co_return;
    revealImage.sprite = won->image;
    revealNew.SetActive(isNew);
    revealRefundText.gameObject().SetActive(!isNew);
    MenuText::Show(
        revealRefundText,
        MenuText::Filled("Duplicate Refund {0}", GameUtil::FormatDouble(GACHA_GOLD - GACHA_DUPLICATE_GOLD)));
    revealPanel.SetActive(true);
    playAudioSfxGameEvent.Raise(&revealSoundSO);
    // The controls are already back, so a new spin may start during this wait. Its roll takes 2.8
    // s against the 1.4 s here, so this routine's hide comes before the next reveal.
    co_await engine::WaitSeconds(REVEAL_SECONDS);
    revealPanel.SetActive(false);
}

void GachaMenu::UpdateSpinGachaIem(std::int64_t id) {
    // Off comes before on: when the winner is also the last hop, the same button must end up lit.
    if (const auto last = gachaItems.find(static_cast<std::int32_t>(lastSpinGachaItem));
        lastSpinGachaItem >= 0 && last != gachaItems.end())
        last->second->RollHighlight(false);
    if (const auto next = gachaItems.find(static_cast<std::int32_t>(id));
        id >= 0 && next != gachaItems.end()) {
        next->second->RollHighlight(true);
        playAudioSfxGameEvent.Raise(&gachaRollSoundSO);
    }
    lastSpinGachaItem = id;
}

void GachaMenu::SetIsSpinningGacha(bool isSpinning) {
    isSpinningGacha = isSpinning;
    closeButton.SetInteractable(!isSpinning);
    // After the roll the spin is offered only for the price of another one.
    EnableSpinGachaButton(!isSpinning && playerPrefSO.userModel().gold >= GACHA_GOLD);
    videoButton.SetInteractable(!isSpinning);
    oddsButton.SetInteractable(!isSpinning);
    for (auto& [id, item] : gachaItems) {
        item->SetIsInteractable(!isSpinning);
        if (!isSpinning) {
            item->UpdateIsUnlocked();
            // Only the light goes out; lastSpinGachaItem still holds the winner, which the next
            // roll's first hop avoids if it can.
            item->RollHighlight(false);
        }
    }
}

void GachaMenu::OnShowAdsSuccess() {
    playerPrefSO.EarnGold(GACHA_VIDEO_GOLD);
    playerPrefSO.SaveUserInPlayerPref();
    networkSaveMeEvent.Raise(true);
    // Raised last, so that listeners read the balance with the reward in it.
    refreshPlayerInfoEvent.Raise();
}

void GachaMenu::OnOddsClick() {
    if (isSpinningGacha) return;
    oddsPanel.Show();
}

}  // namespace game

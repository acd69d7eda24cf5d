#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/Routine.h"
#include "game/gacha/GachaItemUiData.h"
#include "game/menus/Menu.h"
#include "game/profile/EquipType.h"

namespace engine {
class GameObject;
class UiButton;
class UiText;
}  // namespace engine

namespace game {

class AudioSO;
class AudioSOGameEvent;
class BoolGameEvent;
class DynamicPoolSO;
class EquipCollection;
class GachaItem;
class GachaOddsPanel;
class GameEvent;
class PlayerEquipSlotImage;
class PlayerPrefSO;
class VideoAdsButton;

/// What the GachaMenu works with (shared assets, channels and its widgets), given when it is added.
struct GachaMenuWiring {
    PlayerPrefSO& playerPrefSO;
    const EquipCollection& equipCollection;
    DynamicPoolSO& dynamicPoolSO;
    AudioSO& gachaRollSoundSO;
    /// The jingle of the won item's reveal.
    AudioSO& revealSoundSO;
    BoolGameEvent& networkSaveMeEvent;
    GameEvent& refreshPlayerInfoEvent;
    AudioSOGameEvent& playAudioSfxGameEvent;
    /// A template built by a factory; its copies fill the grid.
    GachaItem& gachaItemTemplate;
    engine::GameObject& gachaItemHolder;
    engine::UiButton& spinGachaButton;
    engine::GameObject& spinGachaButtonBlackOverlay;
    VideoAdsButton& videoAdsButton;
    /// The video button's tap target.
    engine::UiButton& videoButton;
    engine::UiButton& closeButton;
    engine::UiText& goldText;
    engine::UiText& gachaGoldText;
    engine::UiText& gachaVideoGoldText;
    /// The odds panel and the button that opens it; both optional.
    GachaOddsPanel& oddsPanel;
    /// The won item, shown large for a moment after the roll: "New!" or the gold a duplicate gives back.
    /// It takes no taps. All optional.
    engine::GameObject& revealPanel;
    engine::UiImage& revealImage;
    engine::GameObject& revealNew;
    engine::UiText& revealRefundText;
    engine::UiButton& oddsButton;
};

/// The gacha screen: the player's gold, every item of the catalogue, the character wearing what is
/// equipped, the spin and the video reward. A spin charges and saves at once, then hops a highlight across
/// the grid for 2.8 s while every control is off.
class GachaMenu : public Menu, public GachaMenuWiring {
  public:
    using Wiring = GachaMenuWiring;
    GachaMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    static constexpr std::int32_t GACHA_GOLD = 5000;
    /// What a spin that lands on an owned item costs.
    static constexpr std::int32_t GACHA_DUPLICATE_GOLD = 2500;
    static constexpr std::int32_t GACHA_VIDEO_GOLD = 2500;
    static constexpr float GACHA_SPIN_SECONDS = 2.4f;
    static constexpr float GACHA_SPIN_WAIT_SECOND = 0.4f;

    // The screen's own parts and settings, set by its builder.
    std::vector<PlayerEquipSlotImage*> playerEquipSlots;
    std::vector<GachaItemUiData> gachaItemUiDatas;
    static constexpr float REVEAL_SECONDS = 1.4f;

    // Run time.
    std::map<std::int32_t, GachaItem*> gachaItems;
    std::map<EquipType, GachaItemUiData> gachaItemUiDataDict;
    std::int64_t lastSpinGachaItem = -1;
    bool isSpinningGacha = false;

    void Init() override;
    void OpenMenu() override;
    /// Refused while a roll runs; closes the odds panel first when it is open.
    void CloseMenu() override;
    void UpdateLocalization() override;

    /// Redraws gold, grid, preview and the spin button.
    void UpdatePlayerInfo();
    /// The spin button's tap. Does nothing during a roll or without the price of a spin, so the gold never
    /// goes below zero whatever reaches it.
    void OnSpinGachaClick();
    /// The video button's reward.
    void OnShowAdsSuccess();
    void OnOddsClick();

  private:
    void EnableSpinGachaButton(bool isEnable);
    void SetIsSpinningGacha(bool isSpinning);
    void UpdateSpinGachaIem(std::int64_t id);
    std::int32_t DrawItem() const;
    engine::Routine SpinGacha(std::int32_t winSkinID, bool isNew);
};

}  // namespace game

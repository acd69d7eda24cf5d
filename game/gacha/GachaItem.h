#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
class UiButton;
class UiImage;
}  // namespace engine

namespace game {

class BoolGameEvent;
class GameEvent;
class PlayerPrefSO;
struct EquipModel;
struct GachaItemUiData;

/// What the GachaItem works with (shared assets, channels and its widgets), given when it is added.
struct GachaItemWiring {
    PlayerPrefSO& playerPrefSO;
    BoolGameEvent& networkSaveMeEvent;
    GameEvent& refreshPlayerInfoEvent;
    engine::UiImage& previewImage;
    engine::UiImage& equippedHighlightBorder;
    engine::GameObject& rollHighlightBorder;
    engine::UiImage& bg;
    /// Its click calls OnEquipClick.
    engine::UiButton& button;
};

/// One catalogue item's button on the gacha screen: in colour when owned, a black silhouette otherwise; a tap
/// on an owned item puts it on or takes it off.
class GachaItem : public engine::Component, public GachaItemWiring {
  public:
    using Wiring = GachaItemWiring;
    explicit GachaItem(const Wiring& wiring) : Wiring(wiring) {}

    // The screen's own parts and settings, set by its builder.

    const EquipModel* equipModel = nullptr;

    /// Shows `equipModel` with the slot's look.
    void Init(const EquipModel& equipModel, const GachaItemUiData& uiData);
    /// Tappable only when asked to be and the item is owned.
    void SetIsInteractable(bool isInteractable);
    void UpdateIsUnlocked();
    /// Wears the item in place of its slot's item, or takes it off; saves and uploads the profile.
    void OnEquipClick();
    void RollHighlight(bool isShow);
};

}  // namespace game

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

/// The shared assets and channels the GachaItem works with, given when it is added (its widgets are its
/// builder's).
struct GachaItemWiring {
    PlayerPrefSO& playerPrefSO;
    BoolGameEvent& networkSaveMeEvent;
    GameEvent& refreshPlayerInfoEvent;
};

/// One catalogue item's button on the gacha screen: in colour when owned, a black silhouette otherwise; a tap
/// on an owned item puts it on or takes it off.
class GachaItem : public engine::Component, public GachaItemWiring {
  public:
    using Wiring = GachaItemWiring;
    explicit GachaItem(const Wiring& wiring) : Wiring(wiring) {}

    // The screen's own parts and settings, set by its builder.
    engine::UiImage* previewImage = nullptr;
    engine::UiImage* equippedHighlightBorder = nullptr;
    engine::GameObject* rollHighlightBorder = nullptr;
    engine::UiImage* bg = nullptr;
    /// Its click calls OnEquipClick.
    engine::UiButton* button = nullptr;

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

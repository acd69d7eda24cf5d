#pragma once

#include "engine/Color.h"
#include "game/menus/UiLook.h"
#include "game/profile/EquipType.h"

namespace game {

/// The look of the gacha's item buttons of one slot.
struct GachaItemUiData {
    EquipType equipType = EquipType::Eyewear;
    UiLook equippedHighlightSprite;
    /// The button's disabled tint, laid over bgSprite.
    engine::Color bgDisabledSprite{0.75f, 0.75f, 0.78f, 1.0f};
    UiLook bgSprite;
};

}  // namespace game

#pragma once

#include <string>

#include "game/profile/EquipType.h"
#include "game/profile/records/Model.h"

namespace engine {
class Sprite;
}

namespace game {

/// One cosmetic item the gacha can give and the character can wear.
struct EquipModel : Model {
    /// The item's picture; nullptr until the presentation layer renders the emoji.
    engine::Sprite* image = nullptr;
    EquipType equipType = EquipType::Eyewear;
    /// UTF-8 emoji the picture is rendered from.
    std::string emoji;
};

}  // namespace game

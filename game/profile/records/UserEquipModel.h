#pragma once

#include <cstdint>

namespace game {

/// One owned equipment item and whether it is worn.
struct UserEquipModel {
    std::int64_t equip_id = 0;  // EquipModel::id
    bool is_equipped = false;

    bool operator==(const UserEquipModel&) const = default;
};

}  // namespace game

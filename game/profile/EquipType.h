#pragma once

#include <cstdint>

namespace game {

/// The body slot a cosmetic item is worn in. The values are stored in the profile, so they never change.
enum class EquipType : std::int32_t {
    Eyewear = 0,
    Headwear = 1,
    Neckwear = 2,
};

}  // namespace game

#pragma once

#include <cstdint>

namespace game {

/// The physics layers of the field. Foods meet only the mouth and the ground, never each other, so a field
/// full of foods costs the step one pair per food and what it can really touch.
namespace collision_layers {
inline constexpr std::uint16_t FOOD = 0x0002;
inline constexpr std::uint16_t MOUTH = 0x0004;
inline constexpr std::uint16_t GROUND = 0x0008;
}  // namespace collision_layers

}  // namespace game

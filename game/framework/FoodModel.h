#pragma once

#include <cstdint>
#include <string>

#include "game/profile/records/Model.h"

namespace engine {
class GameObject;
}

namespace game {

/// One food of the catalogue. The look comes from data; the template is built by the scene assembly.
struct FoodModel : Model {
    struct Tint {
        std::uint8_t r = 255;
        std::uint8_t g = 255;
        std::uint8_t b = 255;
        std::uint8_t a = 255;
        bool operator==(const Tint&) const = default;
    };

    /// The template the spawner copies and the sequence bar takes its picture from; nullptr until built.
    engine::GameObject* food = nullptr;
    /// UTF-8 emoji drawn as the food's sprite.
    std::string emoji;
    /// The food's signature colour (chomp particles, highlights); the sprite keeps the emoji's own colours.
    Tint tint;
    /// Diameter of the food's body in world units.
    float bodySize = 1.0f;
};

}  // namespace game

#pragma once

#include <cstdint>

#include "engine/Component.h"

namespace engine {
class GameObject;
class UiImage;
}  // namespace engine

namespace game {

class FoodCollection;

/// What the FoodSequenceItem works with (shared assets, channels and its widgets), given when it is added.
struct FoodSequenceItemWiring {
    const FoodCollection& foodCollection;
    engine::UiImage& image;
    /// A "done" mark over the icon.
    engine::GameObject& fulfilledGameObject;
};

/// One icon of the HUD's combo strip: the picture of a food of the sequence.
class FoodSequenceItem : public engine::Component, public FoodSequenceItemWiring {
  public:
    using Wiring = FoodSequenceItemWiring;
    explicit FoodSequenceItem(const Wiring& wiring) : Wiring(wiring) {}

    /// Shows the food `id` as its falling template looks (sprite and tint), and hides the mark. A food whose
    /// template is not built shows its emoji; an unknown id leaves the icon empty.
    void Init(std::int64_t id);
    void EnableFullfilledGameObject(bool isFulfilled);
};

}  // namespace game

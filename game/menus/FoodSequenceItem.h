#pragma once

#include <cstdint>

#include "engine/Component.h"

namespace engine {
class GameObject;
class UiImage;
}  // namespace engine

namespace game {

class FoodCollection;

/// The shared assets and channels the FoodSequenceItem works with, given when it is added (its widgets are
/// its builder's).
struct FoodSequenceItemWiring {
    const FoodCollection& foodCollection;
};

/// One icon of the HUD's combo strip: the picture of a food of the sequence.
class FoodSequenceItem : public engine::Component, public FoodSequenceItemWiring {
  public:
    using Wiring = FoodSequenceItemWiring;
    explicit FoodSequenceItem(const Wiring& wiring) : Wiring(wiring) {}

    engine::UiImage* image = nullptr;
    /// A "done" mark over the icon.
    engine::GameObject* fulfilledGameObject = nullptr;

    /// Shows the food `id` as its falling template looks (sprite and tint), and hides the mark. A food whose
    /// template is not built shows its emoji; an unknown id leaves the icon empty.
    void Init(std::int64_t id);
    void EnableFullfilledGameObject(bool isFulfilled);
};

}  // namespace game

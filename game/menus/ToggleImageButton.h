#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace game {

/// The pictures a switch shows, given when it is added.
struct ToggleImageButtonWiring {
    engine::GameObject& onIcon;
    engine::GameObject& offIcon;
    /// A second picture for each state elsewhere (the row's own icon: a speaker, a crossed-out one);
    /// optional.
    engine::GameObject* onBadge = nullptr;
    engine::GameObject* offBadge = nullptr;
};

/// A button that shows one of two pictures, on or off; the screen that owns it decides which.
class ToggleImageButton : public engine::Component, public ToggleImageButtonWiring {
  public:
    using Wiring = ToggleImageButtonWiring;
    explicit ToggleImageButton(const Wiring& wiring) : Wiring(wiring) {}

    void SetIsOn(bool isOn);
    bool isOn() const { return isOn_; }

  private:
    bool isOn_ = false;
};

}  // namespace game

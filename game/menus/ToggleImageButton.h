#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace game {

/// A button that shows one of two pictures, on or off; the screen that owns it decides which.
class ToggleImageButton : public engine::Component {
  public:
    engine::GameObject* onIcon = nullptr;
    engine::GameObject* offIcon = nullptr;
    /// A second picture for each state elsewhere (the row's own icon: a speaker, a crossed-out one);
    /// optional.
    engine::GameObject* onBadge = nullptr;
    engine::GameObject* offBadge = nullptr;

    void SetIsOn(bool isOn);
    bool isOn() const { return isOn_; }

  private:
    bool isOn_ = false;
};

}  // namespace game

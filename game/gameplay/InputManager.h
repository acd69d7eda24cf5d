#pragma once

#include "engine/Component.h"

namespace engine {
class Input;
}

namespace game {

class Vector2BoolIntGameEvent;

/// Polls the touch screen every frame and turns touches that are not on the user interface into pointer
/// channel raises (screen position, new interaction, finger id).
class InputManager : public engine::Component {
  public:
    Vector2BoolIntGameEvent* mouseDownEvent = nullptr;
    Vector2BoolIntGameEvent* mouseUpEvent = nullptr;
    /// The scene's input; found in the scene's systems when not set.
    engine::Input* input = nullptr;

    void checkTouchInput();
    /// The same contract for a mouse; the frame poll uses touches only (the mouse already counts as one).
    void checkMouseInput();

  protected:
    void Awake() override;
    void Update(float deltaTime) override;
};

}  // namespace game

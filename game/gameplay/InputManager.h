#pragma once

#include "engine/Component.h"

namespace engine {
class Input;
}

namespace game {

class Vector2BoolIntGameEvent;

/// What an InputManager works with, given when it is added.
struct InputManagerWiring {
    Vector2BoolIntGameEvent& mouseDownEvent;
    Vector2BoolIntGameEvent& mouseUpEvent;
    /// The scene's input; found in the scene's systems when not set.
    engine::Input* input = nullptr;
};

/// Polls the touch screen every frame and turns touches that are not on the user interface into pointer
/// channel raises (screen position, new interaction, finger id).
class InputManager : public engine::Component, public InputManagerWiring {
  public:
    using Wiring = InputManagerWiring;
    explicit InputManager(const Wiring& wiring) : Wiring(wiring) {}

    void checkTouchInput();
    /// The same contract for a mouse; the frame poll uses touches only (the mouse already counts as one).
    void checkMouseInput();

  protected:
    void Awake() override;
    void Update(float deltaTime) override;
};

}  // namespace game

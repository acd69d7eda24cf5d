/*
 * Turns pointer input into raises on two channels: a press or drag goes to mouseDownEvent, with
 * true marking the first contact, and a release goes to mouseUpEvent. Each frame runs the touch
 * poll, and a pointer over the interface is skipped.
 */
#include "game/gameplay/InputManager.h"

#include "engine/Scene.h"
#include "engine/input/Input.h"
#include "game/framework/Vector2BoolIntGameEvent.h"

namespace game {

// An input given in the wiring wins; otherwise the scene is asked, and both polls do nothing while
// it is null.
void InputManager::Awake() {
    if (!input) input = scene().GetSystem<engine::Input>();
}

void InputManager::Update(float /*deltaTime*/) {
    checkTouchInput();
}

void InputManager::checkTouchInput() {
    if (!input) return;
    const int count = input->GetTouchCount();
    for (int i = 0; i < count; ++i) {
        const engine::Touch touch = input->GetTouch(i);
        if (input->IsPointerOverUi(touch.position)) continue;
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                mouseDownEvent.Raise(touch.position, true, touch.fingerId);
                break;
            case engine::TouchPhase::Moved:
                mouseDownEvent.Raise(touch.position, false, touch.fingerId);
                break;
            case engine::TouchPhase::Ended:
                mouseUpEvent.Raise(touch.position, true, touch.fingerId);
                break;
            case engine::TouchPhase::Stationary:
            case engine::TouchPhase::Canceled:
                break;
        }
    }
}

void InputManager::checkMouseInput() {
    if (!input) return;
    const engine::Vector2 position = input->mousePosition();
    if (input->IsPointerOverUi(position)) return;
    // At most one raise per call, with the press tested before the hold so its frame counts as a
    // new interaction.
    if (input->GetMouseButtonDown(0)) {
        mouseDownEvent.Raise(position, true, 0);
    } else if (input->GetMouseButton(0)) {
        mouseDownEvent.Raise(position, false, 0);
    } else if (input->GetMouseButtonUp(0)) {
        mouseUpEvent.Raise(position, true, 0);
    }
}

}  // namespace game

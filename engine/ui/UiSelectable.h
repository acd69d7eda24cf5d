#pragma once

#include "engine/Color.h"
#include "engine/ui/UiElement.h"

namespace engine {

class UiImage;

/// What buttons, toggles, dropdowns and text inputs share: the interactable switch and the looks of their
/// target image (colour tints over its own colour) while normal, pressed and disabled. A selectable takes
/// every press that lands on it or its children, even when not interactable, so a disabled button still
/// swallows its taps instead of passing them to what lies beneath.
class UiSelectable : public UiElement {
  public:
    /// The image that shows the state; the first UiImage of this object when left empty.
    UiImage* targetGraphic = nullptr;
    Color normalColor = Color::White();
    Color pressedColor{0.8f, 0.8f, 0.82f, 1.0f};
    // Dimmed but opaque, so a white label on it still reads.
    Color disabledColor{0.62f, 0.62f, 0.66f, 1.0f};
    /// The size of the whole control while a finger is down on it (UiRect::scale).
    float pressedScale = 1.0f;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    /// A finger is down on it right now.
    bool isPressed() const { return pressed_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    bool WantsPress() const override { return true; }
    bool AnswersClick() const override { return interactable(); }
    void OnPointerDown(Vector2 position) override;
    void OnPointerUp(Vector2 position) override;
    void RefreshLook();

  private:
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace engine

/*
 * Derives a control's tint and size from its interactable and pressed flags. The handlers update
 * the flags and then call RefreshLook, which sets both looks anew, so a colour field changed
 * directly shows only at the next refresh.
 */
#include "engine/ui/UiSelectable.h"

#include "engine/GameObject.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

namespace engine {

void UiSelectable::SetInteractable(bool value) {
    interactable_ = value;
    // Drops a press in progress, so the control does not look pressed when it is made interactable
    // again.
    if (!value) pressed_ = false;
    RefreshLook();
}

void UiSelectable::OnEnable() {
    UiElement::OnEnable();
    RefreshLook();
}

void UiSelectable::OnDisable() {
    pressed_ = false;
    RefreshLook();
    UiElement::OnDisable();
}

void UiSelectable::OnPointerDown(Vector2) {
    if (!interactable_) return;
    pressed_ = true;
    RefreshLook();
}

void UiSelectable::OnPointerUp(Vector2) {
    pressed_ = false;
    RefreshLook();
}

void UiSelectable::RefreshLook() {
    if (UiRect* r = gameObject().GetComponent<UiRect>()) r->scale = pressed_ ? pressedScale : 1.0f;
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<UiImage>();
    if (!targetGraphic) return;
    targetGraphic->stateTint = !interactable_ ? disabledColor : pressed_ ? pressedColor : normalColor;
}

}  // namespace engine

/*
 * Keeps the stored value and the graphic in step: SetIsOn updates both before it raises the event,
 * so listeners already see the new state.
 */
#include "engine/ui/UiToggle.h"

namespace engine {

void UiToggle::SetIsOn(bool value) {
    if (value == isOn_) return;
    SetIsOnWithoutNotify(value);
    onValueChanged.Invoke(isOn_);
}

void UiToggle::SetIsOnWithoutNotify(bool value) {
    isOn_ = value;
    RefreshGraphic();
}

void UiToggle::OnEnable() {
    UiSelectable::OnEnable();
    RefreshGraphic();
}

void UiToggle::OnPointerClick(Vector2) {
    if (interactable()) SetIsOn(!isOn_);
}

void UiToggle::RefreshGraphic() {
    if (graphic) graphic->SetEnabled(isOn_);
}

}  // namespace engine

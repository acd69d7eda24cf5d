/*
 * Forwards a click to the onClick listeners, only while interactable.
 */
#include "engine/ui/UiButton.h"

namespace engine {

void UiButton::OnPointerClick(Vector2) {
    if (interactable()) onClick.Invoke();
}

}  // namespace engine

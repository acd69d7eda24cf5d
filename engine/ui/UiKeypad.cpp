/*
 * Routes key clicks to the digits-only input that has the canvas's focus, looked up afresh on each
 * click and each update, so no pointer to a field is kept.
 */
#include "engine/ui/UiKeypad.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiInputField.h"

namespace engine {

void UiKeypad::AddKey(UiButton& button, std::string typed) {
    // Without this a press on the key could move the focus off the input, and target() would then
    // find nothing to type into.
    button.keepsFocus = true;
    button.onClick.AddListener([this, typed = std::move(typed)] {
        if (UiInputField* input = target()) input->Type(typed);
    });
}

UiInputField* UiKeypad::target() const {
    auto* input = dynamic_cast<UiInputField*>(canvas_.focused());
    if (!input || input->contentType != UiInputField::ContentType::DigitsOnly) return nullptr;
    return input;
}

void UiKeypad::Update(float) {
    Show();
}

void UiKeypad::Show() {
    const bool shown = target() != nullptr;
    if (shown == panel_.activeSelf()) return;
    panel_.SetActive(shown);
    // Over whatever screen opened since it last showed.
    if (shown) gameObject().SetAsLastSibling();
}

}  // namespace engine

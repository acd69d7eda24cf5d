/*
 * Edits UTF-8 text while the field holds the canvas's focus. Each tick the canvas's input string
 * goes through Type, which splits it at control characters and hands the runs between them to
 * Append for filtering and the length limit. Refresh then copies the text, caret and placeholder
 * state to the labels, so it has to follow changes to text_ or focused_. Activating and
 * deactivating keep focused_, the canvas's focus and SDL text input in step.
 */
#include "engine/ui/UiInputField.h"

#include <SDL.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiText.h"

namespace engine {
namespace {

// A stray continuation byte or an invalid lead counts as one byte, so a loop stepping by this
// length keeps advancing. 0xE4 has 0xE in its high four bits and gives 3.
std::size_t CodePointLength(unsigned char lead) {
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

int CodePointCount(std::string_view s) {
    int n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Pops continuation bytes until the lead byte is gone too, so a three-byte character takes three
// rounds.
void EraseLastCodePoint(std::string& s) {
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) return;
    }
}

}  // namespace

bool UiInputField::Accepts(char32_t cp) const {
    if (cp < 0x20 || cp == 0x7F) return false;
    if (contentType == ContentType::DigitsOnly) return cp >= '0' && cp <= '9';
    return true;
}

bool UiInputField::Append(std::string_view typed) {
    bool changed = false;
    std::size_t i = 0;
    while (i < typed.size()) {
        const auto lead = static_cast<unsigned char>(typed[i]);
        std::size_t length = CodePointLength(lead);
        if (i + length > typed.size()) length = 1;
        // The mask drops the lead's length bits: for length 3 it is 0xFF >> 4 = 0x0F, so 0xE4
        // leaves 0x4.
        char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(typed[i + k]) & 0x3F);
        const bool room = characterLimit <= 0 || CodePointCount(text_) < characterLimit;
        if (room && Accepts(cp)) {
            text_.append(typed.substr(i, length));
            changed = true;
        }
        i += length;
    }
    return changed;
}

void UiInputField::SetTextWithoutNotify(std::string_view text) {
    text_.clear();
    Append(text);
    Refresh();
}

void UiInputField::SetText(std::string_view text) {
    const std::string before = text_;
    SetTextWithoutNotify(text);
    if (text_ != before) onValueChanged.Invoke(text_);
}

void UiInputField::OnEnable() {
    UiSelectable::OnEnable();
    Refresh();
}

void UiInputField::OnDisable() {
    if (focused_) DeactivateInputField();
    UiSelectable::OnDisable();
}

void UiInputField::OnPointerClick(Vector2) {
    if (interactable()) ActivateInputField();
}

void UiInputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled()) return;
    focused_ = true;
    caretClock_ = 0.0f;
    if (canvas()) canvas()->SetFocus(this);
    SDL_StartTextInput();
    Refresh();
}

void UiInputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the canvas is told, so a call back into OnLoseFocus returns at once and
    // onEndEdit is raised once.
    focused_ = false;
    if (canvas() && canvas()->focused() == this) canvas()->SetFocus(nullptr);
    SDL_StopTextInput();
    Refresh();
    onEndEdit.Invoke(text_);
}

void UiInputField::OnLoseFocus() {
    DeactivateInputField();
}

void UiInputField::Tick(float dt) {
    if (!focused_) return;
    caretClock_ += dt;
    const Input* input = canvas() ? canvas()->input() : nullptr;
    Type(input ? input->inputString() : std::string_view());
}

void UiInputField::Type(std::string_view typed) {
    if (!focused_) return;
    bool changed = false;
    bool submitted = false;
    std::size_t runStart = 0;
    // The extra round at i == size appends the last run. "12\b3" appends 12, erases the 2, then
    // appends 3, leaving 13; whatever follows a '\n' is dropped.
    for (std::size_t i = 0; i <= typed.size(); ++i) {
        const bool control = i < typed.size() && (typed[i] == '\b' || typed[i] == '\n');
        if (i < typed.size() && !control) continue;
        changed |= Append(typed.substr(runStart, i - runStart));
        runStart = i + 1;
        if (!control) break;
        if (typed[i] == '\n') {
            submitted = true;
            break;
        }
        if (!text_.empty()) {
            EraseLastCodePoint(text_);
            changed = true;
        }
    }
    if (changed) {
        caretClock_ = 0.0f;
        Refresh();
        onValueChanged.Invoke(text_);
    }
    if (submitted && focused_) {
        DeactivateInputField();
        return;
    }
    Refresh();
}

void UiInputField::Refresh() {
    if (textComponent) {
        textComponent->SetText(text_);
        // A rate of 0.85 gives about 1.18 s, with the caret lit for the first half, so a clock
        // reset shows it at once. A rate of zero or less keeps it lit.
        const float period = caretBlinkRate > 0.0f ? 1.0f / caretBlinkRate : 0.0f;
        textComponent->caretVisible =
            focused_ && (period <= 0.0f || std::fmod(caretClock_, period) < period * 0.5f);
    }
    if (placeholder) placeholder->SetEnabled(text_.empty());
}

}  // namespace engine

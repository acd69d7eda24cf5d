#pragma once

#include <string>
#include <string_view>

#include "engine/ui/UiEvent.h"
#include "engine/ui/UiSelectable.h"

namespace engine {

class GameObject;
class UiText;

/// A one-line text input. A tap focuses it (SDL text input starts, the phone's keyboard opens); typed text
/// comes from Input::inputString. Enter, or a tap anywhere else, ends the edit. The caret blinks at the end
/// of the text; the placeholder shows while the text is empty.
class UiInputField : public UiSelectable {
  public:
    enum class ContentType { Standard, DigitsOnly };

    /// Shows the text and the caret.
    UiText* textComponent = nullptr;
    /// Shown while the text is empty; may be nullptr.
    UiText* placeholder = nullptr;
    ContentType contentType = ContentType::Standard;
    /// Most characters (code points) the text may hold; 0: no limit.
    int characterLimit = 0;
    /// Caret blinks per second.
    float caretBlinkRate = 0.85f;

    /// Raised with the new text after each change typed or set.
    UiEvent<const std::string&> onValueChanged;
    /// Raised with the text when the edit ends (Enter, a tap elsewhere, DeactivateInputField).
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    /// Filters and cuts `text` like typing would, then raises onValueChanged if it changed.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    bool isFocused() const { return focused_; }
    /// Takes `typed` as the keyboard's text while focused (an on-screen key): filtered and cut like typing,
    /// '\b' erases the last character, '\n' ends the edit.
    void Type(std::string_view typed);
    void ActivateInputField();
    void DeactivateInputField();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerClick(Vector2 position) override;
    void OnLoseFocus() override;
    bool WantsTick() const override { return true; }
    void Tick(float realDeltaTime) override;

  private:
    bool Accepts(char32_t codePoint) const;
    /// Appends what may be typed of `typed` to text_; true if text_ changed.
    bool Append(std::string_view typed);
    void Refresh();

    std::string text_;
    bool focused_ = false;
    float caretClock_ = 0.0f;
};

}  // namespace engine

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"

namespace engine {

class GameObject;
class UiScrollView;

/// A choice among text options. A tap opens the list on the canvas's overlay, above everything, below the
/// dropdown (or above it when there is no room); the list scrolls when it has more than maxVisibleItems.
/// Choosing an option, or a tap outside the list, closes it.
class UiDropdown : public UiSelectable {
  public:
    /// Shows the chosen option; may be nullptr.
    UiText* captionText = nullptr;
    UiEvent<int> onValueChanged;

    // The list's looks, reference pixels.
    float itemHeight = 120.0f;
    int maxVisibleItems = 6;
    int fontSize = 48;
    FontFamily fontFamily = FontFamily::Latin;
    float cornerRadius = 28.0f;
    Color listColor = Color::White();
    Color itemTextColor = Color::FromBytes(50, 52, 70);
    Color selectedItemColor = Color::FromBytes(226, 236, 255);
    Color blockerColor{0.0f, 0.0f, 0.0f, 0.18f};

    const std::vector<std::string>& options() const { return options_; }
    void AddOption(std::string_view text);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();

    /// The chosen index; -1 while there are no options.
    int value() const { return value_; }
    /// Raises onValueChanged when the (clamped) index changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void RefreshShownValue();

    bool isExpanded() const { return list_ != nullptr; }
    void Show();
    void Hide();
    /// The open list's root (under the canvas overlay), nullptr when closed; its items are named
    /// "Item 0", "Item 1"…
    GameObject* list() const { return list_; }

  protected:
    void OnDisable() override;
    void OnPointerClick(Vector2 position) override;

  private:
    std::vector<std::string> options_;
    int value_ = -1;
    GameObject* list_ = nullptr;
};

}  // namespace engine

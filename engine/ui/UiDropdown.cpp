/*
 * Keeps a list of text options with one chosen, writes the choice into a caption, and builds the
 * popup from scene objects each time it opens. Changes to the options set value_ before calling
 * RefreshShownValue, which indexes options_ with it, so it must be a valid index or -1 by then.
 * Show hangs panel, viewport, content and items under a blocker kept in list_, and Hide destroys
 * that root. A tapped item goes through SetValue and then Hide.
 */
#include "engine/ui/UiDropdown.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScrollView.h"

namespace engine {

void UiDropdown::AddOption(std::string_view text) {
    options_.emplace_back(text);
    if (value_ < 0) value_ = 0;
    RefreshShownValue();
}

void UiDropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        options_.push_back(t);
    if (value_ < 0 && !options_.empty()) value_ = 0;
    RefreshShownValue();
}

void UiDropdown::ClearOptions() {
    options_.clear();
    value_ = -1;
    RefreshShownValue();
}

void UiDropdown::SetValueWithoutNotify(int index) {
    // With 3 options, 7 becomes 2 and -4 becomes 0. The empty case is split off because clamp
    // needs a low bound no higher than the high one, and here they would be 0 and -1.
    value_ = options_.empty() ? -1 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
    RefreshShownValue();
}

void UiDropdown::SetValue(int index) {
    const int before = value_;
    SetValueWithoutNotify(index);
    // Compared after clamping, so asking for 7 when the last index, 2, is already chosen raises
    // nothing.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void UiDropdown::RefreshShownValue() {
    if (!captionText) return;
    captionText->SetText(value_ >= 0 ? std::string_view(options_[static_cast<std::size_t>(value_)])
                                     : std::string_view());
}

void UiDropdown::OnPointerClick(Vector2) {
    if (!interactable()) return;
    if (isExpanded())
        Hide();
    else
        Show();
}

void UiDropdown::OnDisable() {
    Hide();
    UiSelectable::OnDisable();
}

void UiDropdown::Show() {
    Canvas* c = canvas();
    // An open list stays as it is; a second one would overwrite list_ and leave the first blocker
    // with no way to close.
    if (list_ || !c || !isActiveAndEnabled() || options_.empty()) return;
    Scene& s = scene();
    const float scale = c->scaleFactor();
    const Rect own = c->GetScreenRect(gameObject());
    const Rect whole = c->GetScreenRect(c->overlayRoot());

    // A blocker over the whole canvas: a tap outside the list lands on it and closes the list.
    GameObject& blocker = s.CreateObject("Dropdown Blocker", &c->overlayRoot());
    UiRect::Of(blocker).SetStretch();
    blocker.AddComponent<UiImage>(blockerColor);
    blocker.AddComponent<UiButton>().onClick.AddListener([this] { Hide(); });
    list_ = &blocker;

    const int shown = std::min(static_cast<int>(options_.size()), std::max(1, maxVisibleItems));
    const float pad = 12.0f;
    // In reference pixels: 6 items of 120 plus two pads make 744. The rects above are in canvas
    // pixels, so this is multiplied by scale to compare with them, and their values are divided by
    // it for SetAnchored.
    const float height = static_cast<float>(shown) * itemHeight + pad * 2.0f;
    const float below = own.y + own.h + 8.0f * scale;
    // At scale 1 on a canvas 1920 high, a dropdown at y 1200 and 100 high would end its list at
    // 1308 + 744 = 2052, so the list goes above, at 1200 - 8 - 744 = 448.
    const bool fitsBelow = below + height * scale <= whole.y + whole.h;
    const float top = fitsBelow ? below : own.y - 8.0f * scale - height * scale;

    GameObject& panel = s.CreateObject("Dropdown List", &blocker);
    UiRect::Of(panel).SetAnchored({0.0f, 0.0f}, {0.0f, 0.0f}, {own.x / scale, top / scale},
                                  {own.w / scale, height});
    panel.AddComponent<UiImage>(listColor, UiShape::RoundedRectangle, cornerRadius);
    // The list swallows taps on its padding instead of letting them close it.
    panel.AddComponent<UiSelectable>();

    GameObject& viewport = s.CreateObject("Viewport", &panel);
    UiRect::Of(viewport).SetStretch(0.0f, pad, 0.0f, pad);
    auto& scroll = viewport.AddComponent<UiScrollView>();
    UiRect::Of(viewport).clipsChildren = true;

    GameObject& content = s.CreateObject("Content", &viewport);
    UiRect& contentRect = UiRect::Of(content);
    contentRect.SetAnchored({0.0f, 0.0f}, {0.0f, 0.0f}, {}, {own.w / scale, 0.0f});
    auto& grid = content.AddComponent<UiGridLayout>();
    // Two pads narrower than the list: paddingLeft takes one and the other stays free on the
    // right.
    grid.cellSize = {own.w / scale - pad * 2.0f, itemHeight};
    grid.paddingLeft = pad;
    grid.constraint = UiGridLayout::Constraint::FixedColumnCount;
    grid.constraintCount = 1;
    grid.fitContentHeight = true;
    scroll.content = &content;

    for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
        GameObject& item = s.CreateObject("Item " + std::to_string(i), &content);
        UiRect::Of(item);
        auto& bg = item.AddComponent<UiImage>(i == value_ ? selectedItemColor : Color::Clear(),
                                              UiShape::RoundedRectangle, cornerRadius * 0.6f);
        bg.raycastTarget = true;
        auto& button = item.AddComponent<UiButton>();
        button.pressedColor = Color::FromBytes(200, 215, 245);
        button.onClick.AddListener([this, i] {
            SetValue(i);
            Hide();
        });
        GameObject& label = s.CreateObject("Label", &item);
        UiRect::Of(label).SetStretch(36.0f, 0.0f, 24.0f, 0.0f);
        auto& text =
            label.AddComponent<UiText>(options_[static_cast<std::size_t>(i)], fontSize, itemTextColor);
        text.SetFontFamily(fontFamily);
        text.alignH = TextAlignH::Left;
        text.wrap = false;
    }
    // Open on the chosen option, as a long list of country codes needs.
    const int n = static_cast<int>(options_.size());
    // More options than fit means n is at least 2, so the divisor is never zero. With 10 options,
    // index 3 scrolls a third of the way.
    if (n > shown && value_ >= 0)
        scroll.SetNormalizedPosition({0.0f, static_cast<float>(value_) / static_cast<float>(n - 1)});
}

void UiDropdown::Hide() {
    if (!list_) return;
    GameObject* list = list_;
    // Cleared before Destroy, so a Hide reached during it returns at once.
    list_ = nullptr;
    scene().Destroy(*list);
}

}  // namespace engine

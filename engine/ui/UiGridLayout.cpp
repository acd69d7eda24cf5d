/*
 * Works out how many columns fit, how tall the rows are and where each active child goes. FitSize
 * sets the object's own height and ArrangeChildren writes the children's rects; both use
 * ColumnCount and ActiveChildCount, so they agree on the rows. Rects arrive in canvas pixels and
 * are divided by scale to match the layout fields.
 */
#include "engine/ui/UiGridLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/UiRect.h"

namespace engine {

int UiGridLayout::ColumnCount(float width) const {
    if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
    // A row of n cells has n - 1 gaps, so one extra spacing evens out the division: width 1000,
    // cells of 200 and spacing 20 give 1020 / 220, so 4 columns.
    const float inner = width - paddingLeft - paddingRight + spacing.x;
    const float step = cellSize.x + spacing.x;
    return step > 0.0f ? std::max(1, static_cast<int>(std::floor(inner / step + 1e-4f))) : 1;
}

int UiGridLayout::ActiveChildCount() const {
    int n = 0;
    const GameObject& o = gameObject();
    for (int i = 0; i < o.childCount(); ++i)
        if (o.GetChild(i)->activeSelf()) ++n;
    return n;
}

float UiGridLayout::HeightFor(int cells, int columns) const {
    // Rounds up: 7 cells in 3 columns make 9 / 3 = 3 rows.
    const int rows = columns > 0 ? (cells + columns - 1) / columns : 0;
    const float body =
        rows > 0 ? static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y : 0.0f;
    return paddingTop + paddingBottom + body;
}

void UiGridLayout::FitSize(UiRect& own, const Rect& parentRect, float scale) const {
    if (!fitContentHeight || scale <= 0.0f) return;
    const Rect current = own.Compute(parentRect, scale);
    const float needed = HeightFor(ActiveChildCount(), ColumnCount(current.w / scale));
    const float anchorSpan = (own.anchorMax.y - own.anchorMin.y) * parentRect.h / scale;
    // The anchors already supply their span, so only the difference goes here.
    own.sizeDelta.y = needed - anchorSpan;
}

void UiGridLayout::ArrangeChildren(const Rect& ownRect, float scale) const {
    if (scale <= 0.0f) return;
    const float width = ownRect.w / scale;
    const int columns = ColumnCount(width);
    const int cells = ActiveChildCount();
    // Aligns by the cells really in the first row: 3 cells of 200 in a width of 1000 leave 400
    // spare, so centring starts at 200.
    const int used = std::min(columns, std::max(1, cells));
    const float block = static_cast<float>(used) * cellSize.x + static_cast<float>(used - 1) * spacing.x;
    const float spare = width - paddingLeft - paddingRight - block;
    float left = paddingLeft;
    if (childAlignment == Alignment::UpperCenter) left += spare * 0.5f;
    if (childAlignment == Alignment::UpperRight) left += spare;

    const GameObject& o = gameObject();
    int index = 0;
    for (int i = 0; i < o.childCount(); ++i) {
        GameObject* child = o.GetChild(i);
        if (!child->activeSelf()) continue;
        UiRect& r = UiRect::Of(*child);
        // index counts active children only, so a hidden one leaves no gap.
        const int col = index % columns;
        const int row = index / columns;
        r.SetAnchored({0.0f, 0.0f}, {0.0f, 0.0f},
                      {left + static_cast<float>(col) * (cellSize.x + spacing.x),
                       paddingTop + static_cast<float>(row) * (cellSize.y + spacing.y)},
                      cellSize);
        ++index;
    }
}

}  // namespace engine

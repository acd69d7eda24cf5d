#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Renderer.h"

namespace engine {

class UiRect;

/// Places the active children of its object in a grid of equal cells, in sibling order, row by row from the
/// top-left. Values are reference pixels. It overrides the children's anchors, pivot, position and size.
class UiGridLayout : public Component {
  public:
    enum class Constraint { Flexible, FixedColumnCount };
    enum class Alignment { UpperLeft, UpperCenter, UpperRight };

    Vector2 cellSize{200.0f, 200.0f};
    Vector2 spacing;
    float paddingLeft = 0.0f;
    float paddingRight = 0.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    /// Flexible: as many columns as fit the width.
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 1;
    Alignment childAlignment = Alignment::UpperLeft;
    /// Grow or shrink the object's own height to hold every row (a scroll view's content).
    bool fitContentHeight = false;

    /// Columns for a rect of `width` reference pixels.
    int ColumnCount(float width) const;
    int ActiveChildCount() const;
    /// Height (reference pixels) that holds `cells` cells in `columns` columns, padding included.
    float HeightFor(int cells, int columns) const;

    // The canvas calls these during layout.
    void FitSize(UiRect& own, const Rect& parentRect, float scale) const;
    void ArrangeChildren(const Rect& ownRect, float scale) const;
};

}  // namespace engine

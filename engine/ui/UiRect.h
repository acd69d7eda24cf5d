#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Renderer.h"

namespace engine {

class GameObject;

/// The layout box of a UI object: an anchor box in the parent, a pivot, a position and a size, in canvas
/// pixels with the origin at the top-left corner and y DOWN (the same as Input's touches and the Renderer).
///
/// - anchorMin / anchorMax: corners of the anchor box as fractions of the parent's rect, (0, 0) the parent's
///   top-left corner and (1, 1) its bottom-right one.
/// - pivot: the point of this rect that anchoredPosition places, (0, 0) top-left, (1, 1) bottom-right.
/// - anchoredPosition: the pivot's offset from the anchor box's pivot point; positive y moves down.
/// - sizeDelta: the size minus the anchor box's size (the plain size when both anchors are equal).
/// Values are reference pixels of the canvas (1080 × 1920) and are scaled by Canvas::scaleFactor.
/// The canvas recomputes rect() each frame before input and before drawing.
class UiRect final : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};
    /// Children draw and take touches only inside this rect (a scroll view's viewport, a mask).
    bool clipsChildren = false;
    /// Opacity of this rect and everything drawn under it, multiplied down the tree (0 … 1).
    float alpha = 1.0f;
    /// Grows or shrinks the laid-out rect around its centre, children included (a pressed button dips). Text
    /// keeps its size.
    float scale = 1.0f;

    /// The object's UiRect, added when it has none.
    static UiRect& Of(GameObject& object);

    /// Fixed size at a point of the parent: both anchors at `anchor`, pivot at `pivot`.
    void SetAnchored(Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size);
    /// Stretched over the parent with these margins (reference pixels, positive inwards).
    void SetStretch(float left = 0.0f, float top = 0.0f, float right = 0.0f, float bottom = 0.0f);

    /// Where the rect is on the canvas, canvas pixels, as of the last layout.
    const Rect& rect() const { return rect_; }
    Vector2 centre() const { return {rect_.x + rect_.w * 0.5f, rect_.y + rect_.h * 0.5f}; }
    bool Contains(Vector2 point) const;

    /// The rect this layout gives inside `parent` (canvas pixels), without storing it.
    Rect Compute(const Rect& parent, float scale) const;
    void SetComputedRect(const Rect& rect) { rect_ = rect; }

  private:
    Rect rect_;
};

bool RectContains(const Rect& rect, Vector2 point);
bool RectsOverlap(const Rect& a, const Rect& b);
Rect IntersectRects(const Rect& a, const Rect& b);

}  // namespace engine

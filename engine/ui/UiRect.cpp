/*
 * Turns anchors, pivot, position and size into a canvas rectangle, and holds the rectangle tests.
 * The setters only write layout fields. Compute reads those fields against a parent rect and
 * returns the result without storing it, so Contains keeps answering from the rect last given to
 * SetComputedRect.
 */
#include "engine/ui/UiRect.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

UiRect& UiRect::Of(GameObject& object) {
    if (UiRect* r = object.GetComponent<UiRect>()) return *r;
    return object.AddComponent<UiRect>();
}

void UiRect::SetAnchored(Vector2 anchor, Vector2 newPivot, Vector2 position, Vector2 size) {
    anchorMin = anchorMax = anchor;
    pivot = newPivot;
    anchoredPosition = position;
    sizeDelta = size;
}

void UiRect::SetStretch(float left, float top, float right, float bottom) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    // Insets from the anchor box's corners (top-left and bottom-right), solved for sizeDelta and
    // anchoredPosition.
    const Vector2 offsetMin{left, top};
    const Vector2 offsetMax{-right, -bottom};
    sizeDelta = offsetMax - offsetMin;
    // With pivot.x 0.5, margins of 10 left and 30 right give sizeDelta.x -40 and
    // anchoredPosition.x -10; in a 200 wide parent Compute then yields x 10 and width 160. The
    // current pivot is baked in, so set it before calling.
    anchoredPosition = {offsetMin.x + sizeDelta.x * pivot.x, offsetMin.y + sizeDelta.y * pivot.y};
}

Rect UiRect::Compute(const Rect& parent, float scale) const {
    const float ax0 = parent.x + anchorMin.x * parent.w;
    const float ax1 = parent.x + anchorMax.x * parent.w;
    const float ay0 = parent.y + anchorMin.y * parent.h;
    const float ay1 = parent.y + anchorMax.y * parent.h;
    const float w = std::max(0.0f, ax1 - ax0 + sizeDelta.x * scale);
    const float h = std::max(0.0f, ay1 - ay0 + sizeDelta.y * scale);
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x * scale;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y * scale;
    const Rect laid{px - w * pivot.x, py - h * pivot.y, w, h};
    if (this->scale == 1.0f) return laid;
    const float k = std::max(0.0f, this->scale);
    // The centre stays put whatever the pivot: at k 0.9 a 100 wide rect moves right by 5 and
    // becomes 90 wide.
    return {laid.x + laid.w * (1.0f - k) * 0.5f, laid.y + laid.h * (1.0f - k) * 0.5f, laid.w * k, laid.h * k};
}

bool UiRect::Contains(Vector2 point) const {
    return RectContains(rect_, point);
}

bool RectContains(const Rect& r, Vector2 p) {
    // The right and bottom edges are outside, so two rects that share an edge never both contain a
    // point on it.
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

bool RectsOverlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Rect IntersectRects(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w);
    const float y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace engine

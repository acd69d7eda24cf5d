/*
 * Scrolls a content object by turning drags and glides into one offset, kept in canvas pixels.
 * PlaceContent runs at layout: it measures the allowed range, applies a waiting normalized
 * position, clamps, and writes the offset into the content's anchoredPosition. Drag and Tick
 * change only the offset and the velocity, so the content moves at the next layout.
 */
#include "engine/ui/UiScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiRect.h"

namespace engine {

void UiScrollView::Awake() {
    UiRect::Of(gameObject()).clipsChildren = true;
}

void UiScrollView::OnDisable() {
    // After a disable in mid-drag, further OnDrag calls are ignored until a new OnBeginDrag.
    dragging_ = false;
    velocity_ = {};
    UiElement::OnDisable();
}

GameObject* UiScrollView::Content() {
    if (!content && gameObject().childCount() > 0) content = gameObject().GetChild(0);
    return content;
}

Vector2 UiScrollView::normalizedPosition() const {
    if (hasPending_) return pendingNormalized_;
    const Vector2 range = maxOffset_ - minOffset_;
    // An axis with nothing to scroll reports 0 instead of dividing by zero.
    return {range.x > 0.0f ? (offset_.x - minOffset_.x) / range.x : 0.0f,
            range.y > 0.0f ? (offset_.y - minOffset_.y) / range.y : 0.0f};
}

void UiScrollView::SetNormalizedPosition(Vector2 position) {
    velocity_ = {};
    pendingNormalized_ = {engine::Clamp(position.x, 0.0f, 1.0f), engine::Clamp(position.y, 0.0f, 1.0f)};
    hasPending_ = true;
    if (laidOut_) {
        // Applied now so a read right after gives what was set; the next layout keeps it.
        const Vector2 range = maxOffset_ - minOffset_;
        offset_ = {minOffset_.x + range.x * pendingNormalized_.x,
                   minOffset_.y + range.y * pendingNormalized_.y};
        hasPending_ = false;
    }
}

void UiScrollView::Clamp() {
    if (!horizontal) offset_.x = minOffset_.x;
    if (!vertical) offset_.y = minOffset_.y;
    const Vector2 before = offset_;
    offset_.x = engine::Clamp(offset_.x, minOffset_.x, maxOffset_.x);
    offset_.y = engine::Clamp(offset_.y, minOffset_.y, maxOffset_.y);
    // Hitting an edge ends the glide on that axis only; the other axis keeps its speed.
    if (offset_.x != before.x) velocity_.x = 0.0f;
    if (offset_.y != before.y) velocity_.y = 0.0f;
}

void UiScrollView::PlaceContent(const Rect& viewport, float scale) {
    GameObject* c = Content();
    if (!c || scale <= 0.0f) return;
    UiRect& r = UiRect::Of(*c);
    if (UiGridLayout* grid = c->GetComponent<UiGridLayout>(); grid && grid->enabled())
        grid->FitSize(r, viewport, scale);
    // Where the content rests unscrolled decides the range: its edges may not come inside the viewport's.
    r.anchoredPosition = {};
    // Measured with anchoredPosition at zero, otherwise the current scroll would shift the range
    // at every layout.
    const Rect rest = r.Compute(viewport, scale);
    minOffset_ = {rest.x - viewport.x, rest.y - viewport.y};
    // Content 1000 high in a 400 high viewport ranges from 0 to 600 when it rests at the top, and
    // from -300 to 300 when it rests centred. Content smaller than the viewport gets an empty
    // range and cannot scroll.
    maxOffset_ = {std::max(minOffset_.x, rest.x + rest.w - viewport.x - viewport.w),
                  std::max(minOffset_.y, rest.y + rest.h - viewport.y - viewport.h)};
    if (hasPending_) {
        const Vector2 range = maxOffset_ - minOffset_;
        offset_ = {minOffset_.x + range.x * pendingNormalized_.x,
                   minOffset_.y + range.y * pendingNormalized_.y};
        hasPending_ = false;
    }
    if (!laidOut_ && !hasPending_ && offset_ == Vector2{}) offset_ = minOffset_;
    laidOut_ = true;
    Clamp();
    // Compute multiplies anchoredPosition by the scale, so the offset is divided by it here: 600
    // canvas pixels at scale 2 are stored as -300.
    r.anchoredPosition = {-offset_.x / scale, -offset_.y / scale};
}

void UiScrollView::OnBeginDrag(Vector2) {
    dragging_ = true;
    velocity_ = {};
}

void UiScrollView::OnDrag(Vector2 delta) {
    if (!dragging_) return;
    const Vector2 move{horizontal ? delta.x : 0.0f, vertical ? delta.y : 0.0f};
    // The offset runs against the finger: a drag down by 20 lowers it by 20, which moves the
    // content down by 20.
    offset_ -= move;
    Clamp();
    // The release speed is a smoothed average of the last frames, so one jittery frame cannot fling it.
    const float dt = canvas() ? canvas()->deltaTime() : 0.0f;
    if (dt > 0.0f) {
        const Vector2 now = move * (-1.0f / dt);
        // At 60 frames per second each frame weighs about a sixth; a frame of 0.1 s or longer
        // replaces the old speed entirely.
        velocity_ = velocity_ + (now - velocity_) * std::min(1.0f, dt * 10.0f);
    }
}

void UiScrollView::OnEndDrag(Vector2) {
    dragging_ = false;
    if (!inertia) velocity_ = {};
}

void UiScrollView::Tick(float dt) {
    if (dragging_ || dt <= 0.0f) return;
    if (velocity_.x == 0.0f && velocity_.y == 0.0f) return;
    offset_ += velocity_ * dt;
    // The power makes the slowdown independent of frame rate: two steps of 0.5 s leave the same
    // fraction of the speed as one step of 1 s.
    velocity_ = velocity_ * std::pow(decelerationRate, dt);
    if (velocity_.Length() < 1.0f) velocity_ = {};
    Clamp();
}

}  // namespace engine

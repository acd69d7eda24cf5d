#pragma once

#include "engine/Math.h"
#include "engine/ui/UiElement.h"

namespace engine {

class GameObject;

/// A viewport (this object, which clips its children) over a larger `content` object that a finger drags.
/// Released, the content glides on and slows down; it stops at the edges (clamped). The scroll view owns
/// the content's anchoredPosition.
///
/// normalizedPosition: (0, 0) shows the content's top-left end, (1, 1) its bottom-right end (y down like the
/// rest of the canvas).
class UiScrollView : public UiElement {
  public:
    /// The moving object, a child of this one; the first child when left empty.
    GameObject* content = nullptr;
    bool horizontal = false;
    bool vertical = true;
    /// Fraction of the speed kept after one second of gliding: a glide that settles in about a second.
    float decelerationRate = 0.135f;
    bool inertia = true;

    Vector2 normalizedPosition() const;
    /// Scrolls there at once (applied at the next layout if the content was never laid out).
    void SetNormalizedPosition(Vector2 position);
    /// Canvas pixels the content is scrolled from its rest position (positive: moved up or left).
    Vector2 scrollOffset() const { return offset_; }
    Vector2 velocity() const { return velocity_; }
    /// How far it can scroll on each axis, canvas pixels.
    Vector2 scrollRange() const { return maxOffset_ - minOffset_; }
    bool isDragging() const { return dragging_; }
    void StopMovement() { velocity_ = {}; }

    /// Called by the canvas during layout.
    void PlaceContent(const Rect& viewport, float scale);

  protected:
    void Awake() override;
    void OnDisable() override;
    bool WantsDrag() const override { return true; }
    bool WantsTick() const override { return true; }
    void OnBeginDrag(Vector2 position) override;
    void OnDrag(Vector2 delta) override;
    void OnEndDrag(Vector2 position) override;
    void Tick(float realDeltaTime) override;

  private:
    GameObject* Content();
    void Clamp();

    Vector2 offset_;
    Vector2 minOffset_;
    Vector2 maxOffset_;
    Vector2 velocity_;
    Vector2 pendingNormalized_;
    bool hasPending_ = false;
    bool laidOut_ = false;
    bool dragging_ = false;
};

}  // namespace engine

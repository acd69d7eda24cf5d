#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Renderer.h"

namespace engine {

class Canvas;
class UiRect;

/// Base of everything the canvas draws or routes touches to. Needs a UiRect on the same object. Subclasses
/// that override OnEnable or OnDisable call the base version: it registers the element with the canvas.
class UiElement : public Component {
  public:
    /// Whether touches can hit this element. A hit target blocks everything beneath it (an input blocker is
    /// an image with raycastTarget and nothing else).
    bool raycastTarget = true;
    /// A touch on this element or anything under it leaves a text input's focus where it is (an on-screen
    /// keypad).
    bool keepsFocus = false;

    /// The layout box; nullptr when the object has no UiRect.
    UiRect* rectTransform() const;
    /// Canvas pixels as of the last layout (zero size without a UiRect).
    Rect rect() const;
    Canvas* canvas() const { return canvas_; }

  protected:
    friend class Canvas;

    void OnEnable() override;
    void OnDisable() override;

    /// Draws the element; `renderer` has the canvas's current clip set.
    virtual void Draw(Canvas& /*canvas*/, Renderer& /*renderer*/) {}
    /// Called every frame with real seconds while the element is live, if it asked for it.
    virtual void Tick(float /*realDeltaTime*/) {}
    virtual bool WantsTick() const { return false; }

    // Pointer handlers: the canvas hands a press to the nearest element (from the hit upwards) that wants
    // presses, and a drag to the nearest one that wants drags.
    virtual bool WantsPress() const { return false; }
    virtual bool WantsDrag() const { return false; }
    virtual void OnPointerDown(Vector2 /*position*/) {}
    /// The press ended: lifted, cancelled, or taken over by a drag.
    virtual void OnPointerUp(Vector2 /*position*/) {}
    /// Lifted over the element that was pressed.
    virtual void OnPointerClick(Vector2 /*position*/) {}
    /// Whether a click now does something (the canvas's onClick follows it).
    virtual bool AnswersClick() const { return false; }
    virtual void OnBeginDrag(Vector2 /*position*/) {}
    virtual void OnDrag(Vector2 /*delta*/) {}
    virtual void OnEndDrag(Vector2 /*position*/) {}
    /// Keyboard focus went elsewhere.
    virtual void OnLoseFocus() {}

  private:
    Canvas* canvas_ = nullptr;
    mutable UiRect* rect_ = nullptr;
};

}  // namespace engine

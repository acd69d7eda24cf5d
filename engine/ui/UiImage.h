#pragma once

#include "engine/Color.h"
#include "engine/ui/UiElement.h"

namespace engine {

class Sprite;

enum class UiShape { Rectangle, RoundedRectangle, Circle };

/// How much of an image shows: none (all of it), a bar growing from one side, or a clock hand sweep.
enum class UiFillMethod { None, Horizontal, Vertical, Radial360 };

/// A picture filling its rect: a sprite when one is set, else a shape in `color`.
class UiImage : public UiElement {
  public:
    UiImage() = default;
    explicit UiImage(Color c, UiShape s = UiShape::Rectangle, float radius = 0.0f)
        : shape(s), cornerRadius(radius), color(c) {}

    const Sprite* sprite = nullptr;
    /// Sprites keep their proportions, centred in the rect.
    bool preserveAspect = false;
    UiShape shape = UiShape::Rectangle;
    /// RoundedRectangle corners, reference pixels.
    float cornerRadius = 0.0f;
    /// Circle: draw a ring this thick (reference pixels) instead of a disc; 0 for a disc.
    float ringThickness = 0.0f;
    Color color = Color::White();

    UiFillMethod fillMethod = UiFillMethod::None;
    /// 0..1 of the image that shows.
    float fillAmount = 1.0f;
    /// Horizontal: from the right instead of the left. Vertical: from the top instead of the bottom.
    /// Radial360: counter-clockwise instead of clockwise (both start at twelve o'clock).
    bool fillReversed = false;

    /// Set by a button, toggle… on its target image: multiplies `color` (pressed and disabled looks).
    Color stateTint = Color::White();
    Color drawColor() const { return color * stateTint; }

  protected:
    void Draw(Canvas& canvas, Renderer& renderer) override;

  private:
    void DrawWhole(Canvas& canvas, Renderer& renderer, const Rect& dest, Color tint);
    void DrawRadial(Canvas& canvas, Renderer& renderer, const Rect& dest, Color tint);
};

}  // namespace engine

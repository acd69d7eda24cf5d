#pragma once

#include "engine/Color.h"
#include "engine/Shape.h"
#include "engine/ui/UiElement.h"

namespace engine {

/// Any shape drawn in code (a stroke, a bent line, a polygon) on the canvas, where UiImage draws only boxes
/// and rounds. The shape's units are the rect's shorter side: (0, 0) is the rect's centre, y up, so a line
/// from (-0.5, 0) to (0.5, 0) crosses a square rect. It takes no taps unless raycastTarget is set again.
class UiShapeImage : public UiElement {
  public:
    UiShapeImage() { raycastTarget = false; }
    UiShapeImage(Shape s, Color c) : shape(std::move(s)), color(c) { raycastTarget = false; }

    Shape shape;
    Color color = Color::White();

  protected:
    void Draw(Canvas& canvas, Renderer& renderer) override;
};

}  // namespace engine

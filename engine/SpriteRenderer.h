#pragma once

#include "engine/Affine2.h"
#include "engine/Bounds.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Shape.h"

namespace engine {

class Sprite;

/// Draws a sprite, or a shape when it has no sprite, at its object's transform. The RenderSystem draws every
/// active, enabled SpriteRenderer each frame, lower sortingOrder first, then in scene-tree order.
class SpriteRenderer : public Component {
  public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(const Sprite* sprite_) : sprite(sprite_) {}
    explicit SpriteRenderer(Shape shape_, Color color_ = Color::White())
        : shape(std::move(shape_)), color(color_) {}

    /// Not owned (sprites live in the renderer's SpriteCache). When null, `shape` is drawn.
    const Sprite* sprite = nullptr;
    /// In world units, centred on the object; used only without a sprite.
    Shape shape;
    /// Tint multiplied into the sprite (or the shape's fill colour); its alpha fades the whole drawing.
    Color color = Color::White();
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;
    /// World size of the sprite at scale 1; (0, 0) keeps the sprite's own size.
    Vector2 size{0.0f, 0.0f};

    /// The sprite's drawn size at scale 1 (zero without a sprite).
    Vector2 DrawnSize() const;
    /// The world-space box around what is drawn, with the object's current position, rotation and scale.
    /// Zero-sized at the object's position when there is nothing to draw.
    Bounds bounds() const;
    /// The object's local → world map.
    Affine2 LocalToWorld() const;
    /// Draws through `worldToCanvas`; the RenderSystem calls it.
    void Draw(class Renderer& renderer, const Affine2& worldToCanvas) const;
};

}  // namespace engine

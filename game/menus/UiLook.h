#pragma once

#include "engine/Color.h"

namespace engine {
class Sprite;
class UiImage;
}  // namespace engine

namespace game {

/// One piece of a screen's art. The game ships no image files, so a look is a tint over the image's shape,
/// with a sprite (an emoji, a loaded picture) when there is one.
struct UiLook {
    const engine::Sprite* sprite = nullptr;
    engine::Color color = engine::Color::White();

    /// Puts the look on `image`.
    void ApplyTo(engine::UiImage& image) const;
};

}  // namespace game

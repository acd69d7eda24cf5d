/*
 * Keeps a texture together with its CPU pixels, and copies the alpha channel out once at
 * construction so that AlphaAt is a bounds check and one lookup.
 */
#include "engine/Sprite.h"

#include <SDL.h>

namespace engine {

Sprite::Sprite(std::string name, SDL_Texture* texture, int width, int height, std::vector<std::uint8_t> rgba,
               float pixelsPerUnit)
    : name_(std::move(name)),
      texture_(texture),
      width_(width),
      height_(height),
      pixelsPerUnit_(pixelsPerUnit > 0.0f ? pixelsPerUnit : DEFAULT_PIXELS_PER_UNIT),
      rgba_(std::move(rgba)) {
    alpha_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    // If `rgba` is shorter than width × height × 4, the copy stops at its end and the remaining
    // alpha stays 0.
    for (std::size_t i = 0; i < alpha_.size() && i * 4 + 3 < rgba_.size(); ++i)
        alpha_[i] = rgba_[i * 4 + 3];
}

Sprite::~Sprite() {
    if (texture_) SDL_DestroyTexture(texture_);
}

std::uint8_t Sprite::AlphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return alpha_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(x)];
}

}  // namespace engine

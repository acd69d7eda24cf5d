#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

struct SDL_Texture;

namespace engine {

/// An image ready to draw: a GPU texture plus a CPU copy of its pixels (for fitting colliders to the visible
/// part). Sprites are made and owned by the SpriteCache and live as long as it does; everyone else holds
/// `const Sprite*`. Pixel rows run top to bottom; in world space the sprite is `size()` big, centred on its
/// object.
class Sprite {
  public:
    /// Takes ownership of `texture`. `rgba` holds width × height × 4 bytes (R, G, B, A), top row first.
    Sprite(std::string name, SDL_Texture* texture, int width, int height, std::vector<std::uint8_t> rgba,
           float pixelsPerUnit);
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    /// Pixels per world unit at scale 1, as an imported sprite has.
    static constexpr float DEFAULT_PIXELS_PER_UNIT = 100.0f;

    /// What it was made from: the emoji text or the file path.
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// Size in world units at scale 1.
    Vector2 size() const {
        return {static_cast<float>(width_) / pixelsPerUnit_, static_cast<float>(height_) / pixelsPerUnit_};
    }

    /// R, G, B, A bytes, width × height × 4, top row first (straight alpha).
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    /// The alpha channel alone, width × height bytes, top row first (0 transparent, 255 opaque).
    const std::vector<std::uint8_t>& alpha() const { return alpha_; }
    /// Alpha at pixel (x, y), y counted from the top row; 0 outside the image.
    std::uint8_t AlphaAt(int x, int y) const;

    SDL_Texture* texture() const { return texture_; }

  private:
    std::string name_;
    SDL_Texture* texture_;
    int width_;
    int height_;
    float pixelsPerUnit_;
    std::vector<std::uint8_t> rgba_;
    std::vector<std::uint8_t> alpha_;
};

}  // namespace engine

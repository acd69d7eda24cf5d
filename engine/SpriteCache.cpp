#include "engine/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "engine/Sprite.h"
#include "engine/Utf8.h"

namespace engine {
namespace {

// Lets the renderer pick its own pixel format: the software renderer blits much faster when the texture
// matches its target.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, const std::uint8_t* rgba, int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height,
                                                              32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::string emojiFontPath)
    : renderer_(renderer), emojiFontPath_(std::move(emojiFontPath)) {}

SpriteCache::~SpriteCache() {
    owned_.clear();
    if (emojiFont_) TTF_CloseFont(emojiFont_);
}

bool SpriteCache::OpenEmojiFont(std::string& error) {
    if (emojiFont_) return true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("the font library cannot start: ") + TTF_GetError();
        return false;
    }
    emojiFont_ = TTF_OpenFont(emojiFontPath_.c_str(), EMOJI_POINT_SIZE);
    if (!emojiFont_) {
        error = "the emoji font " + emojiFontPath_ + " cannot be opened: " + TTF_GetError();
        return false;
    }
    return true;
}

SpriteCache::Result SpriteCache::Emoji(std::string_view utf8) {
    if (auto it = emoji_.find(utf8); it != emoji_.end()) return {it->second, {}};
    Result result;
    std::string key(utf8);
    if (utf8.empty()) {
        emoji_.emplace(std::move(key), nullptr);
        return result;
    }
    if (!OpenEmojiFont(result.error)) return result;
    const std::uint32_t cp = Utf8FirstCodePoint(utf8);
    if (cp == 0 || !TTF_GlyphIsProvided32(emojiFont_, cp)) {
        emoji_.emplace(std::move(key), nullptr);
        return result;
    }
    SDL_Surface* surface = TTF_RenderUTF8_Blended(emojiFont_, key.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) {
        result.error = "emoji '" + key + "' cannot be rendered: " + TTF_GetError();
        return result;
    }
    result.sprite = MakeFromSurface(key, surface, true, result.error);
    SDL_FreeSurface(surface);
    if (result.error.empty()) emoji_.emplace(std::move(key), result.sprite);
    return result;
}

SpriteCache::Result SpriteCache::File(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) return {it->second, {}};
    Result result;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        files_.emplace(path, nullptr);
        return result;
    }
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        result.error = path + ": cannot be decoded as an image (" + IMG_GetError() + ")";
        return result;
    }
    result.sprite = MakeFromSurface(path, surface, false, result.error);
    SDL_FreeSurface(surface);
    if (result.error.empty()) files_.emplace(path, result.sprite);
    return result;
}

const Sprite* SpriteCache::FromPixels(std::string_view name, int width, int height,
                                      const std::vector<std::uint8_t>& rgba, float pixelsPerUnit) {
    if (auto it = code_.find(name); it != code_.end()) return it->second;
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return nullptr;
    SDL_Texture* texture = MakeTexture(renderer_, rgba.data(), width, height);
    if (!texture) return nullptr;
    owned_.push_back(std::make_unique<Sprite>(
        std::string(name), texture, width, height,
        std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + width * height * 4), pixelsPerUnit));
    code_.emplace(std::string(name), owned_.back().get());
    return owned_.back().get();
}

const Sprite* SpriteCache::MakeFromSurface(std::string name, SDL_Surface* source, bool trim,
                                           std::string& error) {
    SDL_Surface* rgbaSurface = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgbaSurface) {
        error = name + ": cannot be converted to RGBA (" + SDL_GetError() + ")";
        return nullptr;
    }
    const int w = rgbaSurface->w;
    const int h = rgbaSurface->h;
    const auto* pixels = static_cast<const std::uint8_t*>(rgbaSurface->pixels);
    const int pitch = rgbaSurface->pitch;

    // Glyph cells carry empty margins above and below; a trimmed emoji is centred on its visible pixels.
    int x0 = 0, y0 = 0, x1 = w - 1, y1 = h - 1;
    if (trim) {
        x0 = w;
        y0 = h;
        x1 = -1;
        y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pixels[y * pitch + x * 4 + 3] != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0) {  // nothing visible: keep one transparent pixel rather than a zero-sized texture
            x0 = y0 = x1 = y1 = 0;
        }
    }
    const int tw = x1 - x0 + 1;
    const int th = y1 - y0 + 1;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(tw) * th * 4);
    for (int y = 0; y < th; ++y)
        std::copy_n(pixels + (y0 + y) * pitch + x0 * 4, tw * 4,
                    rgba.begin() + static_cast<std::ptrdiff_t>(y) * tw * 4);
    SDL_FreeSurface(rgbaSurface);

    SDL_Texture* texture = MakeTexture(renderer_, rgba.data(), tw, th);
    if (!texture) {
        error = name + ": no texture (" + SDL_GetError() + ")";
        return nullptr;
    }
    owned_.push_back(std::make_unique<Sprite>(std::move(name), texture, tw, th, std::move(rgba),
                                              Sprite::DEFAULT_PIXELS_PER_UNIT));
    return owned_.back().get();
}

}  // namespace engine

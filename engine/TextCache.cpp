/*
 * Renders text to SDL textures and keeps them for reuse. Get looks a key up, stamps a hit with the
 * current frame, or renders and stores a new entry; EndFrame advances that frame count and now and
 * then frees entries left idle. Both keep `bytes_` equal to the pixel bytes of the stored
 * textures. The destructor destroys what remains, so the SDL renderer must outlive the cache.
 */
#include "engine/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/Log.h"

namespace engine {

std::size_t TextCache::KeyHash::operator()(const KeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    // Each step depends on the hash so far, so equal numbers in different fields do not cancel
    // out.
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.font));
    mix(k.color);
    mix(static_cast<std::size_t>(k.wrap));
    mix(static_cast<std::size_t>(k.copy));
    return h;
}

TextCache::TextCache(SDL_Renderer* renderer, FontCache& fonts) : renderer_(renderer), fonts_(fonts) {
    entries_.reserve(128);
    SDL_RendererInfo info{};
    software_ =
        renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

TextCache::~TextCache() {
    for (auto& [key, entry] : entries_)
        SDL_DestroyTexture(entry.texture.texture);
}

const TextTexture* TextCache::Get(std::string_view text, FontId font, Color color, int wrapWidth,
                                  std::uintptr_t copy) {
    if (text.empty()) return nullptr;
    const std::uint32_t rgba = color.ToRgba32();
    // Zero and negative widths share one key, as both mean no wrapping.
    const int wrap = wrapWidth > 0 ? wrapWidth : 0;
    if (!software_) copy = 0;
    if (auto it = entries_.find(KeyView{text, font, rgba, wrap, copy}); it != entries_.end()) {
        it->second.lastUsedFrame = frame_;
        return &it->second.texture;
    }
    TTF_Font* f = fonts_.Handle(font);
    if (!f) return nullptr;
    // SDL_ttf needs a terminated string, which a string_view does not promise; the member buffer
    // keeps its capacity between calls.
    scratch_.assign(text);
    // Red sits in the top byte: 0xFF8000FF gives 255, 128, 0, 255.
    const SDL_Color c{static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                      static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba)};
    SDL_Surface* surface =
        wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, scratch_.c_str(), c, static_cast<Uint32>(wrap))
                 : TTF_RenderUTF8_Blended(f, scratch_.c_str(), c);
    if (!surface) {
        Log::Error("Text '" + scratch_ + "' cannot be rendered: " + TTF_GetError());
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const int w = surface->w;
    const int h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        Log::Error(std::string("Text texture cannot be made: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    ++created_;
    bytes_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
    auto [it, inserted] =
        entries_.emplace(Key{std::string(text), font, rgba, wrap, copy}, Entry{{texture, w, h}, frame_});
    // Rehashing an unordered_map does not move its elements, so this pointer holds until the entry
    // is erased.
    return &it->second.texture;
}

void TextCache::EndFrame() {
    ++frame_;
    // A sweep every second is enough; it walks the map without allocating.
    if (frame_ % 60 != 0 || bytes_ <= keptBytes) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A text last used in frame 100 survives the sweep at 360 (idle 260) and goes at 420 (idle
        // 320).
        if (frame_ - it->second.lastUsedFrame > MAX_IDLE_FRAMES) {
            const TextTexture& t = it->second.texture;
            bytes_ -= static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4u;
            SDL_DestroyTexture(t.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine

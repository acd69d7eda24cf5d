#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Color.h"
#include "engine/FontCache.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

/// A rendered line (or wrapped block) of text.
struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;   // canvas pixels
    int height = 0;  // canvas pixels
};

/// Text textures cached per distinct (text, font and size, colour, wrap width). Asking again for the same key
/// reuses the texture and allocates nothing. Once the textures take more than `keptBytes`, those nobody asked
/// for during MAX_IDLE_FRAMES frames are freed: a counter that changes every frame does not pile up textures,
/// and a menu's texts shown again the next round are not rendered again. Owned by the Renderer.
class TextCache {
  public:
    static constexpr std::uint64_t MAX_IDLE_FRAMES = 300;

    TextCache(SDL_Renderer* renderer, FontCache& fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The texture of `text` (UTF-8) in `font` and `color`; `wrapWidth` > 0 breaks lines to fit that many
    /// pixels. nullptr for empty text, an invalid font or a rendering failure (logged). The pointer stays
    /// valid until the texture has been idle for MAX_IDLE_FRAMES frames: ask again each frame instead of
    /// keeping it.
    ///
    /// `copy` names a texture of its own for the same text, for each way a text is drawn in a frame (each
    /// label, its outline, its shadow): SDL's software blitter plans a texture's blit anew, with an
    /// allocation, whenever the texture is drawn tinted or faded after plain or the other way round, as one
    /// texture shared by a plain label and a fading one would be twice a frame. Where the renderer is not
    /// SDL's software one, every copy is the same texture.
    const TextTexture* Get(std::string_view text, FontId font, Color color, int wrapWidth = 0,
                           std::uintptr_t copy = 0);

    /// Frame bookkeeping and freeing of idle textures; the Renderer calls it once per frame.
    void EndFrame();

    /// Pixels' bytes of textures kept while idle: 16 MB, a few hundred lines of text.
    std::size_t keptBytes = 16u << 20;

    /// Textures alive now, and their pixels' bytes.
    int size() const { return static_cast<int>(entries_.size()); }
    std::size_t bytes() const { return bytes_; }
    /// Textures rendered since the start (each distinct key once while it stays in use).
    std::uint64_t createdCount() const { return created_; }

  private:
    struct KeyView {
        std::string_view text;
        FontId font;
        std::uint32_t color;
        int wrap;
        std::uintptr_t copy;
    };
    struct Key {
        std::string text;
        FontId font;
        std::uint32_t color;
        int wrap;
        std::uintptr_t copy;
        KeyView View() const { return {text, font, color, wrap, copy}; }
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const;
        std::size_t operator()(const Key& k) const { return (*this)(k.View()); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView V(const Key& k) { return k.View(); }
        static KeyView V(const KeyView& k) { return k; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            const KeyView x = V(a);
            const KeyView y = V(b);
            return x.font == y.font && x.color == y.color && x.wrap == y.wrap && x.copy == y.copy &&
                   x.text == y.text;
        }
    };
    struct Entry {
        TextTexture texture;
        std::uint64_t lastUsedFrame = 0;
    };

    SDL_Renderer* renderer_;
    FontCache& fonts_;
    bool software_ = false;
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> entries_;
    std::string scratch_;
    std::uint64_t frame_ = 0;
    std::uint64_t created_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace engine

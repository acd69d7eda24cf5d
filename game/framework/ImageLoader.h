#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Result.h"

namespace engine {
class Resources;
class Sprite;
class SpriteCache;
}  // namespace engine

namespace game {

/// Sprites by resource path, each path loaded at most once per run. The game ships no image files: its art is
/// emoji and code, so paths name emoji as well as files.
///
///   "emoji/🍎"            the emoji after the prefix, drawn from the colour emoji font
///   "emoji/🍎 🍌 🍇"      (LoadSprites) one sprite per space-separated emoji, in order
///   "sprites/star.png"    any other path: an image file under the data folder; for LoadSprites a file gives
///   a
///                         set of one, a folder its image files (.png .jpg .bmp) in name order
///
/// A path with nothing behind it (no such file, an emoji the font lacks) is cached as nothing. A path that
/// fails to load (a broken image, a path outside the data folder, no sprite source bound) logs
/// "<path> Image Url is not available", is not cached, and gives nothing. Main thread only.
class ImageLoader {
  public:
    /// Where sprites come from: the renderer's sprite cache and the data folder. Binding a different source
    /// starts the caches afresh, since their sprites belong to the old one. nullptr unbinds.
    static void Bind(engine::SpriteCache* sprites, const engine::Resources* resources);

    /// The sprite at `url`, or nullptr for nothing.
    static const engine::Sprite* LoadSprite(const std::string& url);
    /// The sprites at `url`, or nullptr for nothing. The set lives as long as the binding.
    static const std::vector<const engine::Sprite*>* LoadSprites(const std::string& url);

  private:
    static engine::Result<const engine::Sprite*> LoadOne(const std::string& url);

    static inline engine::SpriteCache* sprites_ = nullptr;
    static inline const engine::Resources* resources_ = nullptr;
    static inline std::unordered_map<std::string, const engine::Sprite*> spriteDict;
    static inline std::unordered_map<std::string, std::optional<std::vector<const engine::Sprite*>>>
        spritesDict;
};

}  // namespace game

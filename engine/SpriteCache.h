#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Result.h"
#include "engine/StringKey.h"

struct SDL_Renderer;
struct SDL_Surface;
struct _TTF_Font;

namespace engine {

class Sprite;

/// Makes sprites once and keeps them for its own lifetime: emoji (one texture per distinct emoji), image
/// files decoded by SDL_image, and pixels made by code. Owned by the Renderer.
///
/// Emoji come from an emoji atlas when there is one — a picture of emoji drawn ahead of time from the colour
/// emoji font, with an index beside it (the browser build ships one instead of the font) — and otherwise, or
/// for an emoji the atlas lacks, from the font itself. Both give the same pixels. Without a shipped atlas,
/// the emoji one run drew are kept in the cache folder (SetEmojiCacheDir, KeepEmoji) and read from there by
/// the next run, which then need not open the font at all.
class SpriteCache {
  public:
    static constexpr const char* EMOJI_FONT_PATH = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    /// Where an emoji atlas is looked for; its index is the same path with ".txt" added.
    static constexpr const char* EMOJI_ATLAS_PATH = "/usr/share/fonts/truetype/noto/NotoColorEmoji.atlas.png";
    /// The emoji font is a bitmap font; this is the size its glyphs are stored at.
    static constexpr int EMOJI_POINT_SIZE = 109;

    explicit SpriteCache(SDL_Renderer* renderer, std::string emojiFontPath = EMOJI_FONT_PATH,
                         std::string emojiAtlasPath = EMOJI_ATLAS_PATH);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    /// Lookups give a sprite, a null one for "nothing there" (not an error by itself), or why loading failed
    /// (then nothing was cached).
    ///
    /// The sprite of one emoji (UTF-8; a sequence with variation selectors or joiners is drawn as the font
    /// renders it), trimmed to its visible pixels. Nothing, without error, for empty text or when the font
    /// has no glyph for its first code point. The same text always gives the same Sprite.
    Result<const Sprite*> Emoji(std::string_view utf8);
    /// Draws `emoji` and writes them as an emoji atlas: the picture at `pngPath`, its index at `pngPath` +
    /// ".txt" (a first line "chompchain emoji atlas 1", then one "x y width height emoji" line per emoji).
    /// Fails when an emoji cannot be drawn or a file cannot be written.
    Status WriteEmojiAtlas(const std::vector<std::string>& emoji, const std::string& pngPath);
    /// Where emoji drawn from the font are kept between runs (see SystemInfo::CacheDir); empty: nowhere.
    /// The file kept there is named by the font file (its path, size and time) and this build, so a changed
    /// font or drawing is never read from an old file.
    void SetEmojiCacheDir(std::string dir) { emojiCacheDir_ = std::move(dir); }
    /// Keeps every emoji made so far in the cache folder when some of them were drawn from the font in this
    /// run; nothing when there is no cache folder, a shipped atlas is in use or nothing new was drawn.
    /// Fails when the file could not be written (the next run draws them again).
    Status KeepEmoji();
    /// Emoji this cache drew from the font (not read from an atlas or the cache folder).
    int emojiDrawnFromFont() const { return emojiDrawnFromFont_; }
    /// An image file (PNG and the other formats SDL_image reads) at `path`. Nothing, without error, when no
    /// such file exists; an error when it exists but cannot be decoded.
    Result<const Sprite*> File(const std::string& path);
    /// A sprite from code: `rgba` is width × height × 4 bytes, top row first. Replaces nothing: a name
    /// already taken gives the existing sprite.
    const Sprite* FromPixels(std::string_view name, int width, int height,
                             const std::vector<std::uint8_t>& rgba, float pixelsPerUnit = 100.0f);

    /// Textures made so far (one per distinct emoji, file and code sprite).
    int textureCount() const { return static_cast<int>(owned_.size()); }

  private:
    struct AtlasArea {
        int x, y, width, height;
    };

    /// `area` (null: the whole surface) is cut out before trimming.
    Result<const Sprite*> MakeFromSurface(std::string name, SDL_Surface* surface, const AtlasArea* area,
                                          bool trim);
    Status OpenEmojiFont();
    /// Reads the shipped atlas, or else the emoji kept in the cache folder, once; a broken one is reported
    /// and left unused.
    void OpenEmojiAtlas();
    Status OpenShippedAtlas();
    Status OpenCachedEmoji(const std::string& path);
    /// Takes "x y width height emoji" lines (empty ones skipped) as the areas of atlas_.
    Status ReadAtlasIndex(std::string_view lines, const std::string& where, int firstLineNumber);
    /// Lays `emoji` out in one picture and its index lines.
    Result<SDL_Surface*> PackEmoji(const std::vector<const Sprite*>& emoji, std::string& index);
    std::string EmojiCachePath() const;

    SDL_Renderer* renderer_;
    std::string emojiFontPath_;
    std::string emojiAtlasPath_;
    _TTF_Font* emojiFont_ = nullptr;
    std::string emojiCacheDir_;
    bool atlasOpened_ = false;
    bool shippedAtlas_ = false;
    int emojiDrawnFromFont_ = 0;
    SDL_Surface* atlas_ = nullptr;
    std::unordered_map<std::string, AtlasArea, StringKeyHash, std::equal_to<>> atlasAreas_;
    std::vector<std::unique_ptr<Sprite>> owned_;
    std::unordered_map<std::string, const Sprite*, StringKeyHash, std::equal_to<>> emoji_;
    std::unordered_map<std::string, const Sprite*, StringKeyHash, std::equal_to<>> files_;
    std::unordered_map<std::string, const Sprite*, StringKeyHash, std::equal_to<>> code_;
};

}  // namespace engine

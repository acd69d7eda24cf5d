/*
 * Makes sprites from emoji, image files and raw pixels, and keeps each under its key so that later
 * requests return the same pointer. Emoji looks in its map first, then in an atlas opened on first
 * need (a shipped picture or a kept cache file), and then draws with the font. MakeFromSurface
 * turns atlas areas, glyphs and decoded files alike into owned sprites. PackEmoji goes the other
 * way, laying sprites out in one picture for WriteEmojiAtlas and KeepEmoji, whose files
 * OpenEmojiAtlas can read back in a later run.
 */
#include "engine/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>

#include "engine/CacheFile.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Utf8.h"

namespace engine {
namespace {

// Lets the renderer pick its own pixel format: the software renderer blits much faster when the texture
// matches its target.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, const std::uint8_t* rgba, int width, int height) {
    // The surface borrows `rgba` instead of copying it, so the bytes must outlive the surface.
    // They are only read here; the cast is there because SDL takes a non-const pointer.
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

// The readers compare these texts exactly. A change to either file layout needs a new text, or
// files in the old layout would be parsed as the new one.
constexpr std::string_view ATLAS_HEADER = "chompchain emoji atlas 1";
constexpr std::string_view CACHE_HEADER = "chompchain emoji cache 1";
// The game draws some seventy emoji, about 4 MB; a kept file past this is not one of ours.
constexpr std::size_t MAX_CACHED_EMOJI_BYTES = 256u << 20;
// Largest width or height accepted from a cache file's header, tested before a surface of that
// size is asked for.
constexpr int MAX_ATLAS_SIDE = 16384;
// Rows of the atlas picture are filled up to this width.
constexpr int ATLAS_WIDTH = 1024;

// The number must fill the text: "12" passes, while "", "12x" and "-1" are refused, as is a value
// too large for an int.
bool ReadNumber(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Whole numbers of at least 0, each ended by a space or by the end, from the front of `rest`, which is left
// holding what follows them.
bool ReadNumbers(std::string_view& rest, std::span<int> values) {
    // From "3 40 x", two values take 3 and 40 and leave "x". Once the text runs out `rest` is
    // empty, and asking for another number fails.
    for (int& value : values) {
        const std::size_t space = rest.find(' ');
        if (!ReadNumber(rest.substr(0, space), value)) return false;
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    return true;
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::string emojiFontPath, std::string emojiAtlasPath)
    : renderer_(renderer),
      emojiFontPath_(std::move(emojiFontPath)),
      emojiAtlasPath_(std::move(emojiAtlasPath)) {}

SpriteCache::~SpriteCache() {
    // Sprites destroy their textures, so the renderer must still exist when the cache goes. The
    // font library must likewise still be running when the font is closed below.
    owned_.clear();
    if (emojiFont_) TTF_CloseFont(emojiFont_);
    if (atlas_) SDL_FreeSurface(atlas_);
}

void SpriteCache::OpenEmojiAtlas() {
    if (atlasOpened_) return;
    // Set before the attempt, so a missing or broken atlas is tried and logged once instead of for
    // each emoji. It also means the cache directory has to be set before the first emoji is asked
    // for.
    atlasOpened_ = true;
    Status opened;
    std::error_code ec;
    // A shipped atlas takes precedence: if its file exists but is rejected, the kept emoji are not
    // tried and the font serves instead.
    if (!emojiAtlasPath_.empty() && std::filesystem::is_regular_file(emojiAtlasPath_, ec)) {
        opened = OpenShippedAtlas();
        shippedAtlas_ = opened.ok();
        if (!opened)
            Log::Error("The emoji atlas " + emojiAtlasPath_ + " is not used: " + opened.error().message +
                       "; emoji come from the font.");
    } else if (!emojiCacheDir_.empty()) {
        const std::string path = EmojiCachePath();
        // When no cache file exists yet, `opened` keeps its successful default, so a first run
        // gives no warning.
        if (std::filesystem::exists(path, ec)) opened = OpenCachedEmoji(path);
        if (!opened)
            Log::Warning("The emoji kept in " + path + " are not used: " + opened.error().message +
                         "; they are drawn again.");
    }
    if (!opened) {
        // A reader can fail on a late line after storing earlier areas. Dropping areas and picture
        // together keeps Emoji from cutting out of a surface that is gone.
        atlasAreas_.clear();
        if (atlas_) SDL_FreeSurface(atlas_);
        atlas_ = nullptr;
    }
}

Status SpriteCache::OpenShippedAtlas() {
    const std::string indexPath = emojiAtlasPath_ + ".txt";
    std::ifstream in(indexPath, std::ios::binary);
    const std::string index((std::istreambuf_iterator<char>(in)), {});
    // An index without a line break counts as one header line, and the clamped start further down
    // then leaves no index lines to read.
    const std::size_t headerEnd = std::min(index.find('\n'), index.size());
    if (!in || std::string_view(index).substr(0, headerEnd) != ATLAS_HEADER)
        return Fail(indexPath + " does not begin with \"" + std::string(ATLAS_HEADER) + "\"");
    SDL_Surface* picture = IMG_Load(emojiAtlasPath_.c_str());
    if (!picture) return Fail(std::string("the picture cannot be decoded (") + IMG_GetError() + ")");
    atlas_ = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(picture);
    if (!atlas_) return Fail(std::string("the picture cannot be converted to RGBA (") + SDL_GetError() + ")");
    return ReadAtlasIndex(std::string_view(index).substr(std::min(headerEnd + 1, index.size())), indexPath,
                          2);
}

// A kept file is one line "chompchain emoji cache 1 WIDTH HEIGHT INDEX_BYTES", the index lines of an atlas,
// then the picture's RGBA pixels, top row first: read without decoding anything.
Status SpriteCache::OpenCachedEmoji(const std::string& path) {
    const std::optional<std::string> bytes = ReadCacheFile(path, MAX_CACHED_EMOJI_BYTES);
    if (!bytes) return Fail("it cannot be read");
    const std::size_t lineEnd = bytes->find('\n');
    const std::string_view first = std::string_view(*bytes).substr(0, lineEnd);
    const std::string header = std::string(CACHE_HEADER) + " ";
    int numbers[3] = {0, 0, 0};
    std::string_view rest = first.substr(std::min(header.size(), first.size()));
    const bool ok = lineEnd != std::string::npos && first.starts_with(header) && ReadNumbers(rest, numbers) &&
                    rest.empty();
    // The exact size is worked out in advance: a header ending in "2 3 10" means 10 index bytes
    // and 2 × 3 × 4 = 24 pixel bytes after the first line. A file cut short or with extra bytes is
    // refused before any surface is made. The side limits are tested before this product is used.
    const std::size_t pixelBytes = static_cast<std::size_t>(numbers[0]) * numbers[1] * 4;
    if (!ok || numbers[0] == 0 || numbers[1] == 0 || numbers[0] > MAX_ATLAS_SIDE ||
        numbers[1] > MAX_ATLAS_SIDE ||
        bytes->size() != lineEnd + 1 + static_cast<std::size_t>(numbers[2]) + pixelBytes)
        return Fail("it is not a whole emoji cache file");
    atlas_ = SDL_CreateRGBSurfaceWithFormat(0, numbers[0], numbers[1], 32, SDL_PIXELFORMAT_RGBA32);
    if (!atlas_) return Fail(std::string("no picture for them (") + SDL_GetError() + ")");
    const char* pixels = bytes->data() + lineEnd + 1 + numbers[2];
    // Copied row by row because a surface's pitch may be wider than width × 4, while the rows in
    // the file have no padding.
    for (int row = 0; row < numbers[1]; ++row)
        std::memcpy(static_cast<std::uint8_t*>(atlas_->pixels) + row * atlas_->pitch,
                    pixels + static_cast<std::size_t>(row) * numbers[0] * 4,
                    static_cast<std::size_t>(numbers[0]) * 4);
    return ReadAtlasIndex(std::string_view(*bytes).substr(lineEnd + 1, numbers[2]), path, 2);
}

// Adds one entry to `atlasAreas_` for each line and stops at the first bad one, leaving the
// earlier entries for OpenEmojiAtlas to clear. `atlas_` must not be null.
Status SpriteCache::ReadAtlasIndex(std::string_view lines, const std::string& where, int firstLineNumber) {
    for (int number = firstLineNumber; !lines.empty(); ++number) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
        // Blank lines are skipped but still counted, so the line number in an error matches the
        // file.
        if (line.empty()) continue;
        const std::string place = where + " line " + std::to_string(number);
        // "x y width height emoji": four numbers, then the emoji (which holds no space).
        std::string_view rest = line;
        int values[4];
        if (!ReadNumbers(rest, values) || rest.empty() || rest.find(' ') != std::string_view::npos)
            return Fail(place + " is not \"x y width height emoji\"");
        const AtlasArea area{values[0], values[1], values[2], values[3]};
        // In 64 bits: a huge x plus a width must not wrap round to a small end.
        if (area.width == 0 || area.height == 0 || static_cast<long long>(area.x) + area.width > atlas_->w ||
            static_cast<long long>(area.y) + area.height > atlas_->h)
            return Fail(place + " names an area outside the " + std::to_string(atlas_->w) + "x" +
                        std::to_string(atlas_->h) + " picture");
        // emplace leaves the first entry in place and reports the clash, so a repeated emoji is an
        // error instead of a silent choice between two areas.
        if (!atlasAreas_.emplace(std::string(rest), area).second)
            return Fail(place + " names " + std::string(rest) + " a second time");
    }
    return {};
}

// Places the sprites in rows from left to right and writes one index line for each. The caller
// owns the returned surface and must free it; `index` is set only on success.
Result<SDL_Surface*> SpriteCache::PackEmoji(const std::vector<const Sprite*>& emoji, std::string& index) {
    std::vector<const Sprite*> sprites = emoji;
    // Tallest first, then by text, so the same emoji always give the same files.
    std::sort(sprites.begin(), sprites.end(), [](const Sprite* a, const Sprite* b) {
        return a->height() != b->height() ? a->height() > b->height() : a->name() < b->name();
    });
    std::vector<AtlasArea> areas;
    int x = 0, y = 0, rowHeight = 0, width = 1;
    for (const Sprite* sprite : sprites) {
        // Sprites 600, 500 and 100 wide make two rows: 600 + 500 passes 1024, so the second starts
        // a new row at x = 0 and the third follows at x = 500. The test x > 0 gives a sprite wider
        // than the limit a row of its own, and the picture widens to hold it.
        if (x > 0 && x + sprite->width() > ATLAS_WIDTH) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        areas.push_back({x, y, sprite->width(), sprite->height()});
        x += sprite->width();
        width = std::max(width, x);
        // With the tallest sprites first, the first one in a row already fixes its height.
        rowHeight = std::max(rowHeight, sprite->height());
    }
    // An empty list still gives a 1 × 1 picture, with an empty index.
    const int height = std::max(1, y + rowHeight);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!picture) return Fail(std::string("no picture for the emoji atlas (") + SDL_GetError() + ")");
    SDL_FillRect(picture, nullptr, 0);
    std::ostringstream lines;
    auto* pixels = static_cast<std::uint8_t*>(picture->pixels);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& sprite = *sprites[i];
        const AtlasArea& area = areas[i];
        // Sprite rows are packed at width × 4 bytes, whereas the picture's rows are `pitch` bytes
        // apart, so the two sides advance by different steps.
        for (int row = 0; row < area.height; ++row)
            std::copy_n(sprite.rgba().begin() + static_cast<std::ptrdiff_t>(row) * area.width * 4,
                        area.width * 4, pixels + (area.y + row) * picture->pitch + area.x * 4);
        lines << area.x << ' ' << area.y << ' ' << area.width << ' ' << area.height << ' ' << sprite.name()
              << '\n';
    }
    index = lines.str();
    return picture;
}

Status SpriteCache::WriteEmojiAtlas(const std::vector<std::string>& emoji, const std::string& pngPath) {
    std::vector<const Sprite*> sprites;
    for (const std::string& text : emoji) {
        // In the index a space separates fields and a line break ends an entry, so text holding
        // either could not be read back.
        if (text.empty() || text.find_first_of(" \n\r") != std::string::npos)
            return Fail("'" + text +
                        "' cannot be an atlas entry (empty, or holding a space or a line break)");
        // This is the ordinary lookup, so a picture may come from an atlas already open as well as
        // from the font.
        const Result<const Sprite*> drawn = Emoji(text);
        if (!drawn) return drawn.error();
        if (!*drawn) return Fail("the emoji font has no picture for '" + text + "'");
        // Text listed twice gives the same pointer and is packed once; a second index line for it
        // would make ReadAtlasIndex refuse the file.
        if (std::find(sprites.begin(), sprites.end(), *drawn) == sprites.end()) sprites.push_back(*drawn);
    }
    std::string index;
    const Result<SDL_Surface*> packed = PackEmoji(sprites, index);
    if (!packed) return packed.error();
    SDL_Surface* picture = *packed;
    const bool saved = IMG_SavePNG(picture, pngPath.c_str()) == 0;
    SDL_FreeSurface(picture);
    if (!saved) return Fail(pngPath + ": cannot be written (" + IMG_GetError() + ")");
    std::ofstream indexFile(pngPath + ".txt", std::ios::binary | std::ios::trunc);
    indexFile << ATLAS_HEADER << '\n' << index;
    // Closing flushes the buffer, so a late write error, such as a full disk, shows in the stream
    // state tested next.
    indexFile.close();
    if (!indexFile) return Fail(pngPath + ".txt: cannot be written");
    return {};
}

// The file name is a hash of the font's path, size and modification time, the point size and the
// moment this source was compiled. A change in one of them leads to another name, so emoji drawn
// under other conditions are not picked up.
std::string SpriteCache::EmojiCachePath() const {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(emojiFontPath_, ec);
    // In nanoseconds, whose count is a plain 64-bit number on every library (the browser's file clock counts
    // in 128 bits).
    const long long time = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::filesystem::last_write_time(emojiFontPath_, ec).time_since_epoch())
                               .count();
    const std::string key = CacheKey()
                                .Mix(emojiFontPath_)
                                .Mix(std::to_string(size))
                                .Mix(std::to_string(time))
                                .Mix(std::to_string(EMOJI_POINT_SIZE))
                                .Mix(__DATE__ " " __TIME__)
                                .Hex();
    return (std::filesystem::path(emojiCacheDir_) / (key + ".emoji")).string();
}

Status SpriteCache::KeepEmoji() {
    // There is nothing to do without a cache directory, when a shipped atlas is in use, or when no
    // emoji has been drawn from the font since the last successful save.
    if (emojiCacheDir_.empty() || shippedAtlas_ || emojiDrawnFromFont_ == 0) return {};
    std::vector<const Sprite*> sprites;
    // Emoji cut from an opened cache file are in the map too, so they are packed along with the
    // newly drawn ones. Null entries have no picture and are left out. Map order does not matter,
    // since PackEmoji sorts.
    for (const auto& [text, sprite] : emoji_)
        if (sprite) sprites.push_back(sprite);
    std::string index;
    const Result<SDL_Surface*> packed = PackEmoji(sprites, index);
    if (!packed) return packed.error();
    SDL_Surface* picture = *packed;
    // The index length goes into the header so that OpenCachedEmoji can tell where the index ends
    // and the pixels begin.
    std::string bytes = std::string(CACHE_HEADER) + " " + std::to_string(picture->w) + " " +
                        std::to_string(picture->h) + " " + std::to_string(index.size()) + "\n" + index;
    // Only width × 4 bytes of each row are written, without the surface's padding, which is what
    // the reader's size check counts on.
    for (int row = 0; row < picture->h; ++row)
        bytes.append(static_cast<const char*>(picture->pixels) + row * picture->pitch,
                     static_cast<std::size_t>(picture->w) * 4);
    SDL_FreeSurface(picture);
    const std::string path = EmojiCachePath();
    if (!WriteCacheFile(path, bytes)) return Fail(path + ": the emoji cannot be kept there");
    // Cleared only after a successful write: a failed save can be tried again, and a later call
    // with nothing new returns at once.
    emojiDrawnFromFont_ = 0;
    return {};
}

Status SpriteCache::OpenEmojiFont() {
    // Called only for emoji the atlas lacks, so the font stays unopened while the atlas covers
    // what is asked for.
    if (emojiFont_) return {};
    if (!TTF_WasInit() && TTF_Init() != 0)
        return Fail(std::string("the font library cannot start: ") + TTF_GetError());
    emojiFont_ = TTF_OpenFont(emojiFontPath_.c_str(), EMOJI_POINT_SIZE);
    if (!emojiFont_) return Fail("the emoji font " + emojiFontPath_ + " cannot be opened: " + TTF_GetError());
    return {};
}

// Gives a sprite, a successful null when the text has no picture, or an error. The first two are
// remembered; errors are not, so the next call for the same text tries again.
Result<const Sprite*> SpriteCache::Emoji(std::string_view utf8) {
    if (auto it = emoji_.find(utf8); it != emoji_.end()) return it->second;
    const Sprite* const nothing = nullptr;
    std::string key(utf8);
    if (utf8.empty()) {
        emoji_.emplace(std::move(key), nullptr);
        return nothing;
    }
    OpenEmojiAtlas();
    if (auto area = atlasAreas_.find(key); area != atlasAreas_.end()) {
        // The area is taken as it stands, without trimming: emoji drawn from the font were trimmed
        // before they were packed.
        Result<const Sprite*> made = MakeFromSurface(key, atlas_, &area->second, false);
        if (made) emoji_.emplace(std::move(key), *made);
        return made;
    }
    if (const Status font = OpenEmojiFont(); !font) return font.error();
    // The first code point alone decides whether the font has the emoji, but the whole text is
    // rendered below, so any code points after it still reach the font.
    const std::uint32_t cp = Utf8FirstCodePoint(utf8);
    if (cp == 0 || !TTF_GlyphIsProvided32(emojiFont_, cp)) {
        emoji_.emplace(std::move(key), nullptr);
        return nothing;
    }
    SDL_Surface* surface = TTF_RenderUTF8_Blended(emojiFont_, key.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return Fail("emoji '" + key + "' cannot be rendered: " + TTF_GetError());
    Result<const Sprite*> made = MakeFromSurface(key, surface, nullptr, true);
    SDL_FreeSurface(surface);
    if (made) {
        emoji_.emplace(std::move(key), *made);
        // Tells KeepEmoji that there is something new to save; emoji cut from an atlas are not
        // counted.
        ++emojiDrawnFromFont_;
    }
    return made;
}

Result<const Sprite*> SpriteCache::File(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) return it->second;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        // A missing file is remembered as null, so one created later at this path is not noticed
        // by this cache. A file that exists but cannot be decoded is not remembered and is tried
        // again.
        files_.emplace(path, nullptr);
        return static_cast<const Sprite*>(nullptr);
    }
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) return Fail(path + ": cannot be decoded as an image (" + IMG_GetError() + ")");
    Result<const Sprite*> made = MakeFromSurface(path, surface, nullptr, false);
    SDL_FreeSurface(surface);
    if (made) files_.emplace(path, *made);
    return made;
}

const Sprite* SpriteCache::FromPixels(std::string_view name, int width, int height,
                                      const std::vector<std::uint8_t>& rgba, float pixelsPerUnit) {
    // The name alone is the key: a second call with the same name returns the first sprite,
    // whatever size or pixels it passes.
    if (auto it = code_.find(name); it != code_.end()) return it->second;
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return nullptr;
    SDL_Texture* texture = MakeTexture(renderer_, rgba.data(), width, height);
    if (!texture) return nullptr;
    // Bytes past width × height × 4 are dropped, so the stored pixels match the size: a 2 × 3
    // image keeps 24 bytes even from a longer buffer.
    owned_.push_back(std::make_unique<Sprite>(
        std::string(name), texture, width, height,
        std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + width * height * 4), pixelsPerUnit));
    code_.emplace(std::string(name), owned_.back().get());
    return owned_.back().get();
}

// Copies `area` of `source`, or all of it when `area` is null, into tightly packed RGBA and makes
// an owned sprite from that. `source` stays the caller's to free.
Result<const Sprite*> SpriteCache::MakeFromSurface(std::string name, SDL_Surface* source,
                                                   const AtlasArea* area, bool trim) {
    // The atlas is kept in this format already: no copy of the whole picture for each emoji cut from it.
    SDL_Surface* rgbaSurface = source->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(source)
                                   ? source
                                   : SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgbaSurface) return Fail(name + ": cannot be converted to RGBA (" + SDL_GetError() + ")");
    // Declared at function level because `area` may point to it for the rest of the call.
    const AtlasArea whole{0, 0, rgbaSurface->w, rgbaSurface->h};
    if (!area) area = &whole;
    const int w = area->width;
    const int h = area->height;
    const int pitch = rgbaSurface->pitch;
    const auto* pixels =
        static_cast<const std::uint8_t*>(rgbaSurface->pixels) + area->y * pitch + area->x * 4;

    // Glyph cells carry empty margins above and below; a trimmed emoji is centred on its visible pixels.
    int x0 = 0, y0 = 0, x1 = w - 1, y1 = h - 1;
    if (trim) {
        // The edges start inside out, so the first visible pixel sets all four, and an x1 still at
        // -1 afterwards means none was found.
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
    // Both edges are inclusive, hence the + 1: visible columns 3 to 7 give a width of 5.
    const int tw = x1 - x0 + 1;
    const int th = y1 - y0 + 1;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(tw) * th * 4);
    for (int y = 0; y < th; ++y)
        std::copy_n(pixels + (y0 + y) * pitch + x0 * 4, tw * 4,
                    rgba.begin() + static_cast<std::ptrdiff_t>(y) * tw * 4);
    // Only a converted copy is freed here. `pixels` points into that surface, so the rows have to
    // be copied out before this.
    if (rgbaSurface != source) SDL_FreeSurface(rgbaSurface);

    SDL_Texture* texture = MakeTexture(renderer_, rgba.data(), tw, th);
    if (!texture) {
        return Fail(name + ": no texture (" + SDL_GetError() + ")");
    }
    // `name` is moved only now, after the last error message that needs it.
    owned_.push_back(std::make_unique<Sprite>(std::move(name), texture, tw, th, std::move(rgba),
                                              Sprite::DEFAULT_PIXELS_PER_UNIT));
    // The pointer stays valid as `owned_` grows, because the vector moves its unique_ptrs and not
    // the sprites themselves.
    return owned_.back().get();
}

}  // namespace engine

/*
 * Fonts are opened through SDL_ttf on first request and kept in a vector whose index is the id
 * handed out. Entries are only appended, so an id stays valid as more fonts load, and the
 * measuring and size queries check it through Handle before use.
 */
#include "engine/FontCache.h"

#include <SDL_ttf.h>

#include "engine/Log.h"

namespace engine {

FontCache::~FontCache() {
    for (Entry& e : fonts_)
        TTF_CloseFont(e.font);
}

FontId FontCache::Load(std::string_view path, int pointSize, int face) {
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].path == path && fonts_[i].pointSize == pointSize && fonts_[i].face == face)
            return static_cast<FontId>(i);
    // SDL_ttf is started by the first request that misses the cache, so nothing has to set it up
    // beforehand.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("The font library cannot start: ") + TTF_GetError());
        return INVALID_FONT;
    }
    std::string file(path);
    // A size of 0 or less never reaches SDL_ttf, so TTF_GetError would hold no message about it;
    // the log supplies its own text.
    TTF_Font* font = pointSize > 0 ? TTF_OpenFontIndex(file.c_str(), pointSize, face) : nullptr;
    if (!font) {
        Log::Error("Font " + file + " (size " + std::to_string(pointSize) +
                   ") cannot be opened: " + (pointSize > 0 ? TTF_GetError() : "the size must be above 0"));
        return INVALID_FONT;
    }
    fonts_.push_back({std::move(file), pointSize, face, font});
    return static_cast<FontId>(fonts_.size() - 1);
}

_TTF_Font* FontCache::Handle(FontId font) const {
    if (font < 0 || static_cast<std::size_t>(font) >= fonts_.size()) return nullptr;
    return fonts_[static_cast<std::size_t>(font)].font;
}

bool FontCache::Measure(FontId font, std::string_view text, int& width, int& height) {
    TTF_Font* f = Handle(font);
    // Cleared before the id check, so a caller that ignores the result reads 0 by 0.
    width = height = 0;
    if (!f) return false;
    scratch_.assign(text);
    return TTF_SizeUTF8(f, scratch_.c_str(), &width, &height) == 0;
}

int FontCache::LineHeight(FontId font) const {
    TTF_Font* f = Handle(font);
    return f ? TTF_FontLineSkip(f) : 0;
}

int FontCache::PointSize(FontId font) const {
    return Handle(font) ? fonts_[static_cast<std::size_t>(font)].pointSize : 0;
}

}  // namespace engine

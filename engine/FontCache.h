#pragma once

#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;

namespace engine {

/// A font face at one point size, as loaded by FontCache::Load.
using FontId = int;
constexpr FontId INVALID_FONT = -1;

/// Opens each (file, face, point size) once and keeps it open. Owned by the Renderer.
class FontCache {
  public:
    static constexpr const char* COMFORTAA_REGULAR =
        "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
    static constexpr const char* COMFORTAA_BOLD = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
    static constexpr const char* NOTO_SANS_CJK_REGULAR =
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    static constexpr const char* NOTO_SANS_CJK_BOLD = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    /// Faces inside the Noto Sans CJK collections: the glyph shapes each Chinese script expects.
    static constexpr int CJK_FACE_SIMPLIFIED_CHINESE = 2;
    static constexpr int CJK_FACE_TRADITIONAL_CHINESE = 3;

    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The font `face` of the file at `path` in `pointSize` canvas pixels; the same arguments give the same
    /// id. INVALID_FONT (and an error log naming the file) when it cannot be opened.
    FontId Load(std::string_view path, int pointSize, int face = 0);

    /// Size of `text` drawn on one line, canvas pixels; false for an invalid font.
    bool Measure(FontId font, std::string_view text, int& width, int& height);
    /// Distance from one baseline to the next, canvas pixels (0 for an invalid font).
    int LineHeight(FontId font) const;
    int PointSize(FontId font) const;

    /// The SDL_ttf handle, for the text cache; nullptr for an invalid id.
    _TTF_Font* Handle(FontId font) const;
    int fontCount() const { return static_cast<int>(fonts_.size()); }

  private:
    struct Entry {
        std::string path;
        int pointSize;
        int face;
        _TTF_Font* font;
    };
    std::vector<Entry> fonts_;
    std::string scratch_;  // NUL-terminated copy of measured text, reused
};

}  // namespace engine

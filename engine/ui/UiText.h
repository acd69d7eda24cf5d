#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/FontCache.h"
#include "engine/ui/UiElement.h"

namespace engine {

/// Which typeface a label uses: Comfortaa for Latin scripts, Noto Sans CJK with the glyph shapes of
/// simplified or traditional Chinese. Menus switch it with the language.
enum class FontFamily { Latin, SimplifiedChinese, TraditionalChinese };
enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

/// A text label inside its rect. '\n' starts a new line; with `wrap`, lines also break to fit the width
/// (between words, or between any two characters of Chinese text). Labels draw from the renderer's text
/// cache, one texture per line, so an unchanged label allocates nothing per frame. Not a raycast target
/// unless asked.
class UiText : public UiElement {
  public:
    UiText();
    explicit UiText(std::string_view text, int fontSize = 48, Color color = Color::Black());

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);
    int fontSize() const { return fontSize_; }
    /// Reference pixels.
    void SetFontSize(int size);
    FontFamily fontFamily() const { return family_; }
    void SetFontFamily(FontFamily family);
    bool bold() const { return bold_; }
    void SetBold(bool bold);

    Color color = Color::Black();
    TextAlignH alignH = TextAlignH::Center;
    TextAlignV alignV = TextAlignV::Middle;
    bool wrap = true;

    bool shadow = false;
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.35f};
    /// Reference pixels, y down.
    Vector2 shadowOffset{0.0f, 4.0f};
    bool outline = false;
    Color outlineColor = Color::Black();
    float outlineWidth = 3.0f;

    /// A text input's caret after the last character.
    bool caretVisible = false;
    Color caretColor{0.2f, 0.2f, 0.25f, 1.0f};

    /// Lines of the last drawing (after wrapping).
    int lineCount() const { return static_cast<int>(lines_.size()); }

    /// The font file and face of a family.
    static const char* FontPath(FontFamily family, bool bold);
    static int FontFace(FontFamily family);

  protected:
    void Draw(Canvas& canvas, Renderer& renderer) override;

  private:
    struct Line {
        std::size_t offset;
        std::size_t length;
        int width;
    };
    void BreakLines(FontCache& fonts, FontId font, int wrapWidth);
    int Width(FontCache& fonts, FontId font, std::size_t offset, std::size_t length) const;

    std::string text_;
    int fontSize_ = 48;
    FontFamily family_ = FontFamily::Latin;
    bool bold_ = false;
    // What the line breaks were computed for; any change recomputes them.
    FontId font_ = INVALID_FONT;
    int fontPixels_ = 0;
    bool fontDirty_ = true;
    bool linesDirty_ = true;
    int linesWrap_ = -1;
    std::vector<Line> lines_;
};

}  // namespace engine

/*
 * Lays out and draws a label with its optional outline, shadow and caret. The setters only mark
 * the font or the lines as stale; Draw does the work, since it is there that the canvas scale, the
 * font cache and the rect are at hand. It loads the font first, then breaks the text into lines,
 * because the breaks depend on measured widths. BreakLines stores byte offsets into text_, so a
 * change of text has to mark the lines stale before they are used again.
 */
#include "engine/ui/UiText.h"

#include <cmath>

#include "engine/TextCache.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

Color Faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

/// Code point starting at `i` and its length in bytes (a stray byte counts as one).
char32_t DecodeAt(std::string_view s, std::size_t i, std::size_t& length) {
    const auto b = static_cast<unsigned char>(s[i]);
    length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + length > s.size()) length = 1;
    if (length == 1) return b;
    // Keeps only the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4. The loop
    // then shifts in six bits from each following byte.
    char32_t cp = b & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

/// Chinese, Japanese and full-width punctuation: a line may break before or after any of them.
bool BreaksAnywhere(char32_t cp) {
    // The test has no upper bound, so Hangul syllables and emoji break like Chinese characters as
    // well.
    return cp >= 0x2E80;
}

}  // namespace

UiText::UiText() {
    raycastTarget = false;
}

UiText::UiText(std::string_view text, int fontSize, Color c) : UiText() {
    text_ = text;
    fontSize_ = fontSize;
    color = c;
}

void UiText::SetText(std::string_view text) {
    // Equal text keeps the line breaks, so a caller may set the same text every frame without a
    // new layout.
    if (text == text_) return;
    text_.assign(text);
    linesDirty_ = true;
}

void UiText::SetFontSize(int size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    // A new font also makes the lines stale; Draw sets linesDirty_ when it reloads.
    fontDirty_ = true;
}

void UiText::SetFontFamily(FontFamily family) {
    if (family == family_) return;
    family_ = family;
    fontDirty_ = true;
}

void UiText::SetBold(bool bold) {
    if (bold == bold_) return;
    bold_ = bold;
    fontDirty_ = true;
}

const char* UiText::FontPath(FontFamily family, bool bold) {
    if (family == FontFamily::Latin) return bold ? FontCache::COMFORTAA_BOLD : FontCache::COMFORTAA_REGULAR;
    return bold ? FontCache::NOTO_SANS_CJK_BOLD : FontCache::NOTO_SANS_CJK_REGULAR;
}

int UiText::FontFace(FontFamily family) {
    switch (family) {
        case FontFamily::SimplifiedChinese:
            return FontCache::CJK_FACE_SIMPLIFIED_CHINESE;
        case FontFamily::TraditionalChinese:
            return FontCache::CJK_FACE_TRADITIONAL_CHINESE;
        default:
            return 0;
    }
}

int UiText::Width(FontCache& fonts, FontId font, std::size_t offset, std::size_t length) const {
    int w = 0;
    int h = 0;
    if (length > 0) fonts.Measure(font, std::string_view(text_).substr(offset, length), w, h);
    return w;
}

void UiText::BreakLines(FontCache& fonts, FontId font, int wrapWidth) {
    lines_.clear();
    const std::string_view s = text_;
    std::size_t start = 0;
    // The <= gives empty text one empty line, and text ending in '\n' an empty last line.
    while (start <= s.size()) {
        std::size_t end = s.find('\n', start);
        if (end == std::string_view::npos) end = s.size();
        // One paragraph [start, end): greedy, keeping the longest run of whole words that fits.
        std::size_t pos = start;
        // Runs at least once, so an empty paragraph still takes up a line.
        do {
            std::size_t fit = std::string_view::npos;  // end of the longest fitting run
            std::size_t i = pos;
            char32_t previous = 0;
            while (wrapWidth > 0 && i < end) {
                std::size_t length = 0;
                const char32_t cp = DecodeAt(s, i, length);
                // A break may fall where a word starts after a space, or on either side of a
                // character that breaks anywhere. Requiring i > pos keeps a line from being empty.
                const bool breakBefore = i > pos && ((cp != ' ' && previous == ' ') || BreaksAnywhere(cp) ||
                                                     BreaksAnywhere(previous));
                if (breakBefore) {
                    std::size_t runEnd = i;
                    while (runEnd > pos && s[runEnd - 1] == ' ')
                        --runEnd;
                    // Widths leave out trailing spaces, so a space that would hang over the edge
                    // doesn't push its word down. Once one run is too wide the scan stops, and fit
                    // holds the last break that worked.
                    if (Width(fonts, font, pos, runEnd - pos) > wrapWidth) break;
                    fit = i;
                }
                previous = cp;
                i += length;
            }
            std::size_t lineEnd = end;
            // The scan measures only up to break points, so the rest of the paragraph is measured
            // here in full. With room for "aa bb", the text "aa bb cc" leaves fit at 6; the line
            // is trimmed to five bytes and the next one starts at "cc".
            if (wrapWidth > 0 && Width(fonts, font, pos, end - pos) > wrapWidth) {
                if (fit != std::string_view::npos) {
                    lineEnd = fit;
                } else {
                    // One word wider than the label: cut it between characters, at least one per line.
                    std::size_t length = 0;
                    // The first character is taken unmeasured, so pos moves on even when the label
                    // is narrower than one character.
                    DecodeAt(s, pos, length);
                    lineEnd = pos + length;
                    while (lineEnd < end) {
                        DecodeAt(s, lineEnd, length);
                        if (Width(fonts, font, pos, lineEnd + length - pos) > wrapWidth) break;
                        lineEnd += length;
                    }
                }
            }
            std::size_t trimmed = lineEnd;
            while (trimmed > pos && s[trimmed - 1] == ' ')
                --trimmed;
            lines_.push_back({pos, trimmed - pos, Width(fonts, font, pos, trimmed - pos)});
            pos = lineEnd;
            // Spaces at a wrap belong to neither line; otherwise the next line would start
            // indented.
            while (pos < end && s[pos] == ' ' && lineEnd != end)
                ++pos;
        } while (pos < end);
        start = end + 1;
    }
    linesDirty_ = false;
    linesWrap_ = wrapWidth;
}

void UiText::Draw(Canvas& canvas, Renderer& renderer) {
    const float scale = canvas.scaleFactor();
    const float fade = canvas.drawAlpha();
    FontCache& fonts = renderer.fonts();
    // A font size of 48 at a scale of 0.5 loads 24 pixels. A changed canvas scale therefore
    // reloads the font and breaks the lines again.
    const int pixels = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize_) * scale)));
    if (fontDirty_ || pixels != fontPixels_) {
        font_ = fonts.Load(FontPath(family_, bold_), pixels, FontFace(family_));
        fontPixels_ = pixels;
        fontDirty_ = false;
        linesDirty_ = true;
    }
    // Nothing is drawn then, the caret included, and the load is tried again only after the size,
    // family, weight or scale changes.
    if (font_ == INVALID_FONT) return;
    const Rect r = rect();
    // At least 1, because BreakLines takes 0 to mean no wrapping.
    const int wrapWidth = wrap ? std::max(1, static_cast<int>(r.w)) : 0;
    if (linesDirty_ || wrapWidth != linesWrap_) BreakLines(fonts, font_, wrapWidth);

    const float lineHeight = static_cast<float>(fonts.LineHeight(font_));
    const float total = lineHeight * static_cast<float>(lines_.size());
    float y = r.y;
    if (alignV == TextAlignV::Middle) y = r.y + (r.h - total) * 0.5f;
    if (alignV == TextAlignV::Bottom) y = r.y + r.h - total;
    // Whole pixels keep the glyph textures from being drawn between pixels; each line's x is
    // rounded for the same reason.
    y = std::round(y);

    float caretX = r.x;
    const std::string_view s = text_;
    TextCache& cache = renderer.texts();
    for (const Line& line : lines_) {
        const float w = static_cast<float>(line.width);
        float x = r.x;
        if (alignH == TextAlignH::Center) x = r.x + (r.w - w) * 0.5f;
        if (alignH == TextAlignH::Right) x = r.x + r.w - w;
        x = std::round(x);
        caretX = x + w;
        // Cached in white and tinted when drawn, so a colour change makes no new texture. The label, its
        // outline and its shadow are drawn from copies of their own, each tinted one way all through a frame.
        const std::string_view text = s.substr(line.offset, line.length);
        // Multiplying by 4 leaves each label its own keys for the text (+0), outline (+1) and
        // shadow (+2) without meeting another label's.
        const std::uintptr_t copies = reinterpret_cast<std::uintptr_t>(this) * 4u;
        if (const TextTexture* t = cache.Get(text, font_, Color::White(), 0, copies)) {
            const TextTexture* under =
                outline ? cache.Get(text, font_, Color::White(), 0, copies + 1) : nullptr;
            if (under) {
                const float o = outlineWidth * scale;
                // The outline is the same texture drawn eight times, shifted to the sides and
                // corners. The label itself is drawn last so that it covers them and the shadow.
                const Vector2 offsets[8] = {{-o, 0},  {o, 0},  {0, -o}, {0, o},
                                            {-o, -o}, {o, -o}, {-o, o}, {o, o}};
                for (Vector2 d : offsets)
                    renderer.DrawText(*under, {x + d.x, y + d.y}, Faded(outlineColor, fade));
            }
            if (const TextTexture* behind =
                    shadow ? cache.Get(text, font_, Color::White(), 0, copies + 2) : nullptr)
                renderer.DrawText(*behind, {x + shadowOffset.x * scale, y + shadowOffset.y * scale},
                                  Faded(shadowColor, fade));
            renderer.DrawText(*t, {x, y}, Faded(color, fade));
        }
        y += lineHeight;
    }
    if (caretVisible) {
        // With no character to follow, the caret stands where the alignment would place the text:
        // left edge, right edge or middle.
        if (lines_.empty() || (lines_.size() == 1 && lines_[0].length == 0)) {
            caretX = alignH == TextAlignH::Left    ? r.x
                     : alignH == TextAlignH::Right ? r.x + r.w
                                                   : r.x + r.w * 0.5f;
        }
        const float h = lineHeight * 0.9f;
        // The loop has moved y one line past the last, so one line height comes off again. For a
        // line height of 40 the caret is 36 tall and starts 2 below the line's top.
        const float top = y - lineHeight + (lineHeight - h) * 0.5f;
        renderer.FillRect({caretX + 2.0f * scale, top, 4.0f * scale, h}, caretColor);
    }
}

}  // namespace engine

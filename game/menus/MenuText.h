#pragma once

#include <string>
#include <string_view>

namespace engine {
class UiText;
}

namespace game {

/// Texts that menus compose in code ("Stage 4", "Left: 2"): the key's text in the current language, and a
/// label written in that language's font.
class MenuText {
  public:
    /// The key's text; the key itself when no localization service runs.
    static std::string Localize(const std::string& key);
    /// Sets the label's text and the font that writes the current language.
    static void Show(engine::UiText& label, std::string_view text);
    /// The same for a label that may be absent: nothing without one.
    static void Show(engine::UiText* label, std::string_view text) {
        if (label) Show(*label, text);
    }
    /// The key's text with every "{0}" replaced by `value` ("Page {0}" → "Page 3").
    static std::string Filled(const std::string& key, std::string_view value);
    /// "{0} {1}": a localized caption, a space and a value.
    static std::string Captioned(const std::string& key, std::string_view value);
};

}  // namespace game

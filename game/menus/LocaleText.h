#pragma once

#include "engine/Component.h"
#include "engine/ui/UiText.h"

namespace game {

/// Gives a label whose text the code writes (a number, a filled-in format) the typeface of the current
/// language: the Latin face for English, the Chinese face of the script otherwise. Labels that show a key
/// directly get theirs from UILocalization.
class LocaleText : public engine::Component {
  public:
    explicit LocaleText(engine::UiText& label) : textLabel(label) {}

    engine::UiText& textLabel;
    engine::FontFamily englishFontAsset = engine::FontFamily::Latin;
    /// Simplified Chinese; Traditional Chinese takes its own glyph shapes from the same font collection.
    engine::FontFamily chineseFontAsset = engine::FontFamily::SimplifiedChinese;
    engine::FontFamily traditionalChineseFontAsset = engine::FontFamily::TraditionalChinese;

    /// Picks the face for the current language code; an unknown code gets the English face.
    void UpdateLocalization();

  protected:
    void OnEnable() override { UpdateLocalization(); }
};

}  // namespace game

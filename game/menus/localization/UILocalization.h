#pragma once

#include <string>

#include "engine/Component.h"

namespace engine {
class UiText;
}

namespace Localization {

/// Shows the text of one key on the label it sits on, in the current language and its font, and again after
/// every switch of language.
class UILocalization : public engine::Component {
  public:
    UILocalization(engine::UiText& label, std::string key) : Key(std::move(key)), label_(label) {}

    std::string Key;

    /// Sets the label's text (backslash-n shown as a line break) and the font of the current language.
    void Localize();

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    engine::UiText& label_;
    bool subscribed_ = false;
};

/// The font family that writes a language code: Latin for English, the CJK faces for Chinese.
int FontFamilyForLanguage(const std::string& code);

}  // namespace Localization

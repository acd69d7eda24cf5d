#pragma once

#include "engine/Component.h"

namespace engine {
class Sprite;
class UiImage;
}  // namespace engine

namespace game {

/// Gives an image the picture of the current language.
class LocaleImage : public engine::Component {
  public:
    explicit LocaleImage(engine::UiImage& picture) : image(picture) {}

    engine::UiImage& image;
    /// Each language's picture; a language without one shows none.
    const engine::Sprite* zhCNSprite = nullptr;
    const engine::Sprite* zhTWSprite = nullptr;
    const engine::Sprite* enSprite = nullptr;

    /// English and Traditional Chinese get their own picture; any other code the Simplified Chinese one.
    void UpdateLocalization();

  protected:
    void OnEnable() override { UpdateLocalization(); }
};

}  // namespace game

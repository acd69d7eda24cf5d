/*
 * Chooses an image's sprite by the current language code, on enabling and on request.
 */
#include "game/menus/LocaleImage.h"

#include "engine/GameObject.h"
#include "engine/ui/UiImage.h"
#include "game/menus/localization/LocalizationService.h"

namespace game {

void LocaleImage::UpdateLocalization() {
    const auto* service = Localization::LocalizationService::Instance();
    // With no localization service running, the English picture is used.
    const std::string code = service ? service->Localization() : std::string("EN");
    if (code == "EN") {
        image.sprite = enSprite;
    } else if (code == "ZH_TW") {
        image.sprite = zhTWSprite;
    } else {
        image.sprite = zhCNSprite;
    }
}

}  // namespace game

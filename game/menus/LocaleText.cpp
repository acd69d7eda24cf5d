/*
 * Chooses a label's typeface by the current language code, on enabling and on request.
 */
#include "game/menus/LocaleText.h"

#include "engine/GameObject.h"
#include "game/menus/localization/LocalizationService.h"

namespace game {

void LocaleText::UpdateLocalization() {
    const auto* service = Localization::LocalizationService::Instance();
    // A missing service counts as English, the same face unknown codes get.
    const std::string code = service ? service->Localization() : std::string("EN");
    if (code == "ZH_CN") {
        textLabel.SetFontFamily(chineseFontAsset);
    } else if (code == "ZH_TW") {
        textLabel.SetFontFamily(traditionalChineseFontAsset);
    } else {
        textLabel.SetFontFamily(englishFontAsset);
    }
}

}  // namespace game

/*
 * Keeps a label in step with the current language. Start subscribes to the service and fills the
 * label at once, each later switch calls Localize again, and OnDestroy unsubscribes because the
 * callback holds a pointer to this component.
 */
#include "game/menus/localization/UILocalization.h"

#include "engine/GameObject.h"
#include "engine/ui/UiText.h"
#include "game/menus/localization/LocalizationService.h"

namespace Localization {
namespace {

std::string WithLineBreaks(std::string text) {
    // The search resumes at the inserted line break, which cannot match again, so the loop ends.
    for (std::size_t pos = 0; (pos = text.find("\\n", pos)) != std::string::npos;)
        text.replace(pos, 2, "\n");
    return text;
}

}  // namespace

int FontFamilyForLanguage(const std::string& code) {
    if (code == "ZH_CN") return static_cast<int>(engine::FontFamily::SimplifiedChinese);
    if (code == "ZH_TW") return static_cast<int>(engine::FontFamily::TraditionalChinese);
    return static_cast<int>(engine::FontFamily::Latin);
}

void UILocalization::Start() {
    if (LocalizationService* service = LocalizationService::Instance()) {
        service->OnChangeLocalization.push_back({this, [this] { Localize(); }});
        subscribed_ = true;
    }
    Localize();
}

void UILocalization::OnDestroy() {
    // A service that is already gone took its listener list with it, so nothing is left to remove.
    if (LocalizationService* service = LocalizationService::Instance(); service && subscribed_)
        service->RemoveChangeListeners(this);
    subscribed_ = false;
}

void UILocalization::Localize() {
    LocalizationService* service = LocalizationService::Instance();
    if (!service) return;
    label_.SetFontFamily(static_cast<engine::FontFamily>(FontFamilyForLanguage(service->Localization())));
    label_.SetText(WithLineBreaks(service->GetTextByKey(Key)));
}

}  // namespace Localization

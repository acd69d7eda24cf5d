/*
 * Looks texts up by key and writes them to labels in the current language's font. The localization
 * service is fetched anew on each call, so no language is remembered here.
 */
#include "game/menus/MenuText.h"

#include "engine/ui/UiText.h"
#include "game/menus/localization/LocalizationService.h"
#include "game/menus/localization/UILocalization.h"

namespace game {

std::string MenuText::Localize(const std::string& key) {
    const Localization::LocalizationService* service = Localization::LocalizationService::Instance();
    return service ? service->GetTextByKey(key) : key;
}

void MenuText::Show(engine::UiText& label, std::string_view text) {
    if (const Localization::LocalizationService* service = Localization::LocalizationService::Instance())
        label.SetFontFamily(
            static_cast<engine::FontFamily>(Localization::FontFamilyForLanguage(service->Localization())));
    label.SetText(text);
}

std::string MenuText::Filled(const std::string& key, std::string_view value) {
    std::string text = Localize(key);
    // The search resumes behind the inserted value, so a value that itself holds "{0}" cannot be
    // replaced forever. With "{0}/{0}" and "12", the first match at 0 gives "12/{0}", and the
    // search from 2 finds the second at 3.
    for (std::size_t at = 0; (at = text.find("{0}", at)) != std::string::npos; at += value.size())
        text.replace(at, 3, value);
    return text;
}

std::string MenuText::Captioned(const std::string& key, std::string_view value) {
    std::string text = Localize(key);
    text += ' ';
    text += value;
    return text;
}

}  // namespace game

#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The device's language, as a phone reports it.
enum class SystemLanguage { English, Chinese, ChineseSimplified, ChineseTraditional, Other };

/// System services: the preferred language of the device, opening links.
class SystemInfo {
  public:
    /// The first preferred locale of the user ("zh_TW", "en_US", …), from SDL (LANG and friends on Linux);
    /// empty when the system reports none.
    static std::string PreferredLocale();
    /// The game's folder for things it can make again (built sounds): $XDG_CACHE_HOME/chompchain, else
    /// ~/.cache/chompchain; empty when neither variable names an absolute folder.
    static std::string CacheDir();

    /// Classifies a locale: zh with CN/SG or a Hans script is simplified, zh with TW/HK/MO or Hant is
    /// traditional, bare zh is Chinese without a script.
    static SystemLanguage ClassifyLocale(std::string_view locale);
    static SystemLanguage Language() { return ClassifyLocale(PreferredLocale()); }

    /// The region of a locale as an upper-case two-letter code ("en_US" → "US", "zh-Hant-TW" → "TW"); empty
    /// when the locale names none.
    static std::string RegionOf(std::string_view locale);
    static std::string Region() { return RegionOf(PreferredLocale()); }

    /// The English name of a language ("English", "ChineseSimplified", …).
    static const char* LanguageName(SystemLanguage language);

    /// Whether the machine offers a graphics device to draw with: on Linux, any device in `devices` (the
    /// kernel's direct-rendering folder); elsewhere always. Without one any OpenGL is rasterised by the CPU.
    static bool HasGraphicsDevice(const std::string& devices = "/dev/dri");

    /// Whether the device has a store app that opens a store link to the game's page (a phone's). Desktops
    /// and browsers have none: such a link would only show an error page.
    static bool HasStoreApp();

    /// Hands `url` to the system (a store link opens the store app, a web link the browser). Returns false,
    /// with an information line in the log, when the system has nothing to open it with; never throws.
    static bool OpenUrl(const std::string& url);
};

}  // namespace engine

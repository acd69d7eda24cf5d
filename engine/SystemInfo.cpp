/*
 * Answers questions about the machine: the cache folder's path, the user's language and region,
 * whether there is a graphics device or a store app; it also hands links to the system. No state
 * is kept between calls. Locale text from PreferredLocale is parsed separately by ClassifyLocale
 * for language and script and by RegionOf for the region. Missing information comes back as an
 * empty string or a catch-all value, not as an error.
 */
#include "engine/SystemInfo.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace engine {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// A relative or empty XDG_CACHE_HOME falls through to HOME. Only the path is built; the folder is
// not created here.
std::string SystemInfo::CacheDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/chompchain";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/chompchain";
    return {};
}

bool SystemInfo::HasGraphicsDevice(const std::string& devices) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // With an error_code, a missing or unreadable folder sets `error` instead of throwing; an
    // empty folder yields the end iterator. Both count as no device.
    std::error_code error;
    const std::filesystem::directory_iterator entries(devices, error);
    return !error && entries != std::filesystem::directory_iterator();
#else
    (void)devices;
    return true;
#endif
}

std::string SystemInfo::PreferredLocale() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    std::string result;
    if (locales[0].language) {
        result = locales[0].language;
        if (locales[0].country) result += std::string("_") + locales[0].country;
    }
    // The strings belong to the list SDL allocated, so they are copied into `result` before it is
    // freed.
    SDL_free(locales);
    return result;
}

// The first deciding subtag wins: "zh-Hans-HK" is simplified because "hans" is read before "hk".
// Unknown subtags are stepped over.
SystemLanguage SystemInfo::ClassifyLocale(std::string_view locale) {
    const std::string l = Lower(locale);
    const std::string language = l.substr(0, l.find_first_of("_-."));
    if (language == "en") return SystemLanguage::English;
    if (language != "zh") return SystemLanguage::Other;
    // Look at every subtag after the language: a script (hans/hant) or a region.
    std::size_t pos = language.size();
    while (pos < l.size() && (l[pos] == '_' || l[pos] == '-')) {
        const std::size_t end = l.find_first_of("_-.@", pos + 1);
        const std::string tag =
            l.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
        if (tag == "hans" || tag == "cn" || tag == "sg") return SystemLanguage::ChineseSimplified;
        if (tag == "hant" || tag == "tw" || tag == "hk" || tag == "mo")
            return SystemLanguage::ChineseTraditional;
        if (end == std::string::npos || l[end] == '.' || l[end] == '@') break;
        pos = end;
    }
    return SystemLanguage::Chinese;
}

std::string SystemInfo::RegionOf(std::string_view locale) {
    // Subtags after the language, up to an encoding (".UTF-8") or a modifier ("@euro").
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::size_t pos = locale.find_first_of("_-");
    while (pos != std::string_view::npos) {
        const std::size_t end = locale.find_first_of("_-", pos + 1);
        const std::string_view tag =
            locale.substr(pos + 1, end == std::string_view::npos ? std::string_view::npos : end - pos - 1);
        // Length tells a region from a script: in "zh-Hant-TW" the four-letter "Hant" is skipped
        // and "TW" returned. Numeric regions such as "419" are passed over too.
        if (tag.size() == 2 && std::isalpha(static_cast<unsigned char>(tag[0])) &&
            std::isalpha(static_cast<unsigned char>(tag[1]))) {
            std::string region(tag);
            for (char& c : region)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return region;
        }
        pos = end;
    }
    return {};
}

const char* SystemInfo::LanguageName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::English:
            return "English";
        case SystemLanguage::Chinese:
            return "Chinese";
        case SystemLanguage::ChineseSimplified:
            return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional:
            return "ChineseTraditional";
        case SystemLanguage::Other:
            return "Unknown";
    }
    return "Unknown";
}

bool SystemInfo::HasStoreApp() {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

bool SystemInfo::OpenUrl(const std::string& url) {
    // Desktops without a handler for market:// links (or without any opener at all) fail here; that is no
    // error of the game, the player simply stays where they are.
    if (url.empty() || SDL_OpenURL(url.c_str()) != 0) {
        // SDL_GetError is read only when SDL was really called, since an empty URL never reaches
        // it.
        Log::Debug("Unable to open URL " + url + ": " + (url.empty() ? "empty URL" : SDL_GetError()));
        return false;
    }
    return true;
}

}  // namespace engine

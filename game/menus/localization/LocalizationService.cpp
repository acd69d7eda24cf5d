/*
 * Loads one language's CSV table into a key-to-text map and answers lookups from it.
 * SetLocalization is the centre: it loads the table, falls back to the default language on
 * failure, saves the code actually in use, then tells the listeners. The constructor takes the
 * same path, so a language is chosen before the first lookup. Instance() gives menus the most
 * recently constructed service still registered.
 */
#include "game/menus/localization/LocalizationService.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Resources.h"
#include "engine/Utf8.h"
#include "game/menus/localization/CSVReader.h"

namespace Localization {
namespace {

// Codes name files; only plain code letters may reach the file system.
bool IsPlainCode(const std::string& code) {
    // Refusing dots, slashes and lower case keeps the built path inside the localization folder;
    // "../EN" fails here.
    return !code.empty() && code.size() <= 16 &&
           std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

}  // namespace

LocalizationService::LocalizationService(engine::PreferenceStore& store, const engine::Resources& resources,
                                         const std::string& systemLanguageName)
    : store_(store), resources_(resources) {
    instance_ = this;
    // The stored code wins over the system language. A system name such as "French" fails the
    // plain-code test because of its lower-case letters and so ends in the default language.
    SetLocalization(store_.HasKey(LOCALIZATION_KEY) ? store_.GetString(LOCALIZATION_KEY)
                                                    : systemLanguageName);
}

LocalizationService::~LocalizationService() {
    // Clears the pointer only if it is still ours, so destroying an older service leaves a newer
    // one reachable.
    if (instance_ == this) instance_ = nullptr;
}

void LocalizationService::ParseTable(const std::string& csvText,
                                     std::map<std::string, std::string>& library) {
    const auto grid = CSVReader::SplitCsvGrid(csvText);
    if (grid.empty()) return;
    const std::size_t rows = grid[0].size();
    std::size_t duplicates = 0;
    const std::string* first = nullptr;
    // Row 0 is skipped as the heading; the empty row that the grid adds at the end falls out
    // through its empty key.
    for (std::size_t row = 1; row < rows; ++row) {
        const std::string& key = grid[0][row];
        if (key.empty()) continue;
        for (std::size_t col = 1; col < grid.size(); ++col) {
            const std::string& text = grid[col][row];
            if (text.empty()) continue;
            // emplace keeps the first text of a key. Three rows for "Stage" with one text each
            // leave the first in place and count two duplicates, logged as "Stage" and 1 more. A
            // second filled text column in the same row counts as a duplicate too.
            if (!library.emplace(key, text).second && duplicates++ == 0) first = &key;
        }
    }
    // One line however broken the table is, and the key quoted: it is the file's text, not ours.
    if (duplicates == 1) engine::Log::Error("Key " + engine::QuotedForLog(*first) + " already exist");
    if (duplicates > 1)
        engine::Log::Error("Key " + engine::QuotedForLog(*first) + " already exist, and " +
                           std::to_string(duplicates - 1) + " more duplicate texts");
}

engine::Status LocalizationService::CheckTable(const engine::Resources& resources, const std::string& code) {
    const std::string relative = "localization/" + code + ".csv";
    const auto loaded = resources.LoadText(relative);
    if (!loaded) return loaded.error();
    if (!engine::IsUtf8(*loaded)) return engine::Fail(resources.FullPath(relative) + ": not UTF-8 text");
    const auto grid = CSVReader::SplitCsvGrid(*loaded);
    // The column count is tested first because empty text gives a grid with no columns, where
    // grid[0] would be out of range.
    if (grid.size() < 2 || grid[0].size() < 2)
        return engine::Fail(resources.FullPath(relative) + ": no texts in the table");
    return {};
}

bool LocalizationService::LoadTable(const std::string& code) {
    if (!IsPlainCode(code)) return false;
    const auto loaded = resources_.LoadText("localization/" + code + ".csv");
    if (!loaded) return false;
    // Parsed into a local map and moved in at the end, so a missing file leaves the current texts
    // untouched.
    std::map<std::string, std::string> library;
    ParseTable(*loaded, library);
    localizationLibrary = std::move(library);
    return true;
}

void LocalizationService::SetLocalization(const std::string& code) {
    localization_ = code;
    if (!LoadTable(code)) {
        localization_ = DefaultLocalizationName;
        // A failed default is not tried twice. With no table at all the map is emptied, and
        // lookups return the "[ERROR KEY ...]" text instead of words from the previous language.
        if (code == DefaultLocalizationName || !LoadTable(DefaultLocalizationName))
            localizationLibrary.clear();
    }
    store_.SetString(LOCALIZATION_KEY, localization_);
    store_.Flush();
    // Callbacks may add or remove callbacks; walk by index over the live list.
    for (std::size_t i = 0; i < OnChangeLocalization.size(); ++i)
        if (OnChangeLocalization[i].callback) OnChangeLocalization[i].callback();
}

void LocalizationService::RemoveChangeListeners(const void* owner) {
    std::erase_if(OnChangeLocalization, [owner](const ChangeListener& l) { return l.owner == owner; });
}

std::string LocalizationService::GetTextByKey(const std::string& key) const {
    if (key.empty()) return "[EMPTY]";
    if (auto it = localizationLibrary.find(key); it != localizationLibrary.end()) return it->second;
    return "[ERROR KEY " + key + "]";
}

}  // namespace Localization

/*
 * Holds the texts of one language and answers key lookups from them. SetLocalization drives a
 * switch: LoadTable reads the CSV file, ParseTable fills a fresh map that replaces the old one,
 * the code in use is stored, and the listeners run last so that they read the new texts.
 * CheckTable and CheckTables take a separate path through ReadTableKeys, which applies format
 * rules that LoadTable does not, and they leave the live table alone.
 */
#include "game/menus/localization/LocalizationService.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Resources.h"
#include "engine/Utf8.h"
#include "game/menus/localization/CSVReader.h"

namespace Localization {
namespace {

// Codes name files; only plain code letters may reach the file system.
bool IsPlainCode(const std::string& code) {
    return !code.empty() && code.size() <= 16 &&
           std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

}  // namespace

LocalizationService::LocalizationService(engine::PreferenceStore& store, const engine::Resources& resources,
                                         const std::string& systemLanguageName)
    : store_(store), resources_(resources) {
    // The members are already initialised here and the listener list is still empty, so this first
    // switch notifies nobody. SetLocalization itself handles a code without a table.
    instance_ = this;
    SetLocalization(store_.HasKey(LOCALIZATION_KEY) ? store_.GetString(LOCALIZATION_KEY)
                                                    : systemLanguageName);
}

LocalizationService::~LocalizationService() {
    // A service created later has taken over instance_, and the end of the older one must not
    // clear it.
    if (instance_ == this) instance_ = nullptr;
}

void LocalizationService::ParseTable(const std::string& csvText,
                                     std::map<std::string, std::string>& library) {
    const auto grid = CSVReader::SplitCsvGrid(csvText);
    if (grid.empty()) return;
    // The grid is indexed column first: grid[0] holds the keys and row 0 the header, so texts
    // begin at row 1. Each other column must be at least as long as the first.
    const std::size_t rows = grid[0].size();
    std::size_t duplicates = 0;
    const std::string* first = nullptr;
    for (std::size_t row = 1; row < rows; ++row) {
        const std::string& key = grid[0][row];
        if (key.empty()) continue;
        for (std::size_t col = 1; col < grid.size(); ++col) {
            const std::string& text = grid[col][row];
            if (text.empty()) continue;
            // emplace leaves an existing text alone: rows "a,x" and "a,y" keep x and count one
            // duplicate. A further text column on the same row counts as one too. The pointer
            // stays valid because grid lives until the return.
            if (!library.emplace(key, text).second && duplicates++ == 0) first = &key;
        }
    }
    // One line however broken the table is, and the key quoted: it is the file's text, not ours.
    if (duplicates == 1) engine::Log::Error("Key " + engine::QuotedForLog(*first) + " already exist");
    if (duplicates > 1)
        engine::Log::Error("Key " + engine::QuotedForLog(*first) + " already exist, and " +
                           std::to_string(duplicates - 1) + " more duplicate texts");
}

namespace {

std::string TablePath(const engine::Resources& resources, const std::string& code) {
    return resources.FullPath("localization/" + code + ".csv");
}

// The keys of a table that have a text, or why the text is not a table as shipped.
engine::Result<std::set<std::string>> ReadTableKeys(const engine::Resources& resources,
                                                    const std::string& code) {
    const std::string path = TablePath(resources, code);
    const auto loaded = resources.LoadText("localization/" + code + ".csv");
    if (!loaded) return loaded.error();
    const std::string& text = *loaded;
    if (!engine::IsUtf8(text)) return engine::Fail(path + ": not UTF-8 text");
    if (text.find('\0') != std::string::npos) return engine::Fail(path + ": holds a NUL byte");
    std::size_t line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        // A last line without a line feed ends with the text; start then lands one past the size
        // and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string_view row(text.data() + start, end - start);
        if (row.ends_with('\r')) row.remove_suffix(1);
        if (row.find('\r') != std::string_view::npos)
            return engine::Fail(path + ": line " + std::to_string(line) +
                                " ends with a carriage return alone; lines must end with a line feed");
        if (line == 1 && row != LocalizationService::TABLE_HEADER)
            return engine::Fail(path + ": the first line must be the header \"" +
                                LocalizationService::TABLE_HEADER + "\"");
        // Quotes come in pairs on a line: one opening and closing a field, or doubled inside it.
        if (std::count(row.begin(), row.end(), '"') % 2 != 0)
            return engine::Fail(path + ": line " + std::to_string(line) + " has a quote that is not closed");
        start = end + 1;
    }
    // The counter moves on after each line, so it is still 1 only for an empty text.
    if (line == 1)
        return engine::Fail(path + ": the first line must be the header \"" +
                            std::string(LocalizationService::TABLE_HEADER) + "\"");
    const auto grid = CSVReader::SplitCsvGrid(text);
    std::set<std::string> keys;
    // A key counts only with a text in the second column, so a row "a," is left out and
    // CheckTables sees a as missing.
    if (grid.size() >= 2)
        for (std::size_t row = 1; row < grid[0].size(); ++row)
            if (!grid[0][row].empty() && !grid[1][row].empty()) keys.insert(grid[0][row]);
    if (keys.empty()) return engine::Fail(path + ": no texts in the table");
    return keys;
}

}  // namespace

engine::Status LocalizationService::CheckTable(const engine::Resources& resources, const std::string& code) {
    const auto keys = ReadTableKeys(resources, code);
    if (!keys) return keys.error();
    return {};
}

engine::Status LocalizationService::CheckTables(const engine::Resources& resources) {
    std::vector<std::pair<std::string, std::set<std::string>>> tables;
    for (const char* code : LANGUAGES) {
        auto keys = ReadTableKeys(resources, code);
        if (!keys) return keys.error();
        tables.emplace_back(code, std::move(*keys));
    }
    for (const auto& [code, keys] : tables) {
        for (const auto& [otherCode, otherKeys] : tables) {
            std::vector<std::string> missing;
            // Both sets are sorted, as set_difference requires. Each table is compared with each
            // other one in both directions: with {a, b} and {a}, one direction finds nothing and
            // the other reports b against the smaller table.
            std::set_difference(otherKeys.begin(), otherKeys.end(), keys.begin(), keys.end(),
                                std::back_inserter(missing));
            if (missing.empty()) continue;
            return engine::Fail(TablePath(resources, code) + ": " + std::to_string(missing.size()) +
                                " key(s) of " + TablePath(resources, otherCode) + " have no text here, " +
                                engine::QuotedForLog(missing.front()) + " first");
        }
    }
    return {};
}

bool LocalizationService::LoadTable(const std::string& code) {
    if (!IsPlainCode(code)) return false;
    const auto loaded = resources_.LoadText("localization/" + code + ".csv");
    if (!loaded) return false;
    std::map<std::string, std::string> library;
    // The map must start empty: ParseTable never overwrites a key, so filling the live map would
    // keep the old language's texts.
    ParseTable(*loaded, library);
    localizationLibrary = std::move(library);
    return true;
}

void LocalizationService::SetLocalization(const std::string& code) {
    localization_ = code;
    if (!LoadTable(code)) {
        // "English" is refused for its lowercase letters, so EN is loaded and EN is what gets
        // stored below. If EN itself failed there is no second try, and the emptied map makes
        // lookups return error markers instead of the former language's texts.
        localization_ = DefaultLocalizationName;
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
    // ParseTable skips blank texts, so a key with a blank cell ends in the error marker as well.
    if (auto it = localizationLibrary.find(key); it != localizationLibrary.end()) return it->second;
    return "[ERROR KEY " + key + "]";
}

}  // namespace Localization

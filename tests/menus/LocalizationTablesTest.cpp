// Checks the shipped tables in data/localization, as the game loads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/PreferenceStore.h"
#include "engine/Resources.h"
#include "game/menus/localization/CSVReader.h"
#include "game/menus/localization/LocalizationService.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

using Localization::CSVReader;
using Localization::LocalizationService;

using testsupport::DataDir;

namespace {

// Each code is passed to SetLocalization and is also the table's file name without .csv. EN has to
// stay in the list: the other tables are compared with it, and at("EN") throws when it is absent.
const char* const LANGUAGES[] = {"EN", "ZH_CN", "ZH_TW"};

// Every key the code fetches with GetTextByKey, written out by hand so that a key dropped from a table (or
// misspelt there) is caught here rather than on the player's screen.
const char* const CODE_KEYS[] = {
    "Normal Mode",
    "Extreme Mode",
    "-Normal Mode-",
    "-Extreme Mode-",
    "Stage",
    "Left",
    "Starts in...",
    "Near Miss",
    "Extreme Mode Locked Description",
    "Account Link Up Description {0}",
    "Account Linked Description",
    "Resend OTP",
    "Unable Connect Server",
    "Unauthorized",
    "Server error has occured",
    "Not Up To Date",
    "Login successful",
};

// The callers fill {0} of these texts.
const char* const CODE_FORMAT_KEYS[] = {"Extreme Mode Locked Description", "Account Link Up Description {0}"};

// Binary mode keeps the bytes as stored, so carriage returns reach the line-end check. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Decodes one code point per round: the lead byte gives the length and the top bits, and each
// following byte adds six more. The bytes E4 B8 AD, for instance, build up 0x4, 0x138 and then
// 0x4E2D. An empty string counts as valid.
bool IsValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            // Reached by a continuation byte where a lead byte should be, and by F8 and above.
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a character cut off by the end of
        // the text fails before it is read.
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const std::uint32_t MIN_FOR_LENGTH[] = {0, 0x80, 0x800, 0x10000};
        // The bytes C0 80 decode to 0, below the 0x80 minimum for two bytes, and are rejected as
        // overlong. Entry 0 of the table is not used, since ASCII bytes have already continued the
        // loop.
        if (cp < MIN_FOR_LENGTH[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

// Returns a set, so order and repetition do not matter: a translation may move {0} or use it twice
// and still match. Only digits between braces count; something like {name} is left for the
// lone-brace check.
std::set<std::string> Placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{\d+\})");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
         ++it)
        found.insert(it->str());
    return found;
}

// A key repeated in the file appears twice in keys but once in texts, which is how the tests can
// detect it.
struct LoadedTable {
    std::string code;                          // what the service reports after the switch
    std::vector<std::string> keys;             // in file order
    std::map<std::string, std::string> texts;  // each key's text as the service returns it
    int duplicateErrors = 0;
    std::string log;
};

// Loads each table through the service, the way a language switch does in the game.
const std::map<std::string, LoadedTable>& Tables() {
    // Built on the first call and shared by the tests after that, so a failed expectation in here
    // is reported under whichever test called first. If the store does not open, the empty map is
    // what stays cached.
    static const std::map<std::string, LoadedTable> tables = [] {
        // The process id keeps test processes running at the same time out of each other's profile
        // directory.
        const auto profileDir =
            std::filesystem::temp_directory_path() / ("chompchain-l10n-tables-" + std::to_string(::getpid()));
        std::filesystem::remove_all(profileDir);
        std::map<std::string, LoadedTable> result;
        {
            auto store = std::move(*engine::PreferenceStore::Open(profileDir.string()));
            EXPECT_TRUE(store) << "profile store in " << profileDir;
            if (!store) return result;
            engine::Resources resources(DataDir());
            LocalizationService service(*store, resources);
            for (const char* code : LANGUAGES) {
                // Creates the entry before anything is loaded, so a table that fails to load still
                // counts in tables.size() and shows up as one without keys.
                LoadedTable& table = result[code];
                // Must exist before SetLocalization to catch its messages. A fresh capture per
                // round keeps one language's errors out of the next one's count.
                testsupport::LogCapture log;
                service.SetLocalization(code);
                table.code = service.Localization();
                table.duplicateErrors = log.Count(engine::LogLevel::Error, "already exist");
                table.log = log.Dump();

                // The file is also read directly, because the keys and their order are needed here
                // while the service is asked for one text at a time.
                const auto loaded = resources.LoadText(std::string("localization/") + code + ".csv");
                if (!loaded) continue;
                const auto grid = CSVReader::SplitCsvGrid(*loaded);
                // The grid is indexed by column first: grid[0] is the key column, and row 0 is
                // skipped as the header.
                for (std::size_t row = 1; !grid.empty() && row < grid[0].size(); ++row) {
                    const std::string& key = grid[0][row];
                    if (key.empty()) continue;
                    table.keys.push_back(key);
                    table.texts[key] = service.GetTextByKey(key);
                }
            }
        }
        // The inner block has ended, so the service and the store are destroyed before their
        // directory is removed.
        std::filesystem::remove_all(profileDir);
        return result;
    }();
    return tables;
}

// A lookup can come back without real text in three forms: empty, starting with the error prefix,
// or exactly the empty marker. rfind with position 0 tests the prefix only.
bool IsMissing(const std::string& text) {
    return text.empty() || text.rfind("[ERROR KEY ", 0) == 0 || text == "[EMPTY]";
}

}  // namespace

TEST(LocalizationTables, FilesAreUtf8WithoutBomAndWithLfLineEnds) {
    for (const char* code : LANGUAGES) {
        const auto path = std::filesystem::path(DataDir()) / "localization" / (std::string(code) + ".csv");
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        const std::string text = ReadFile(path);
        // Has to stop the test here, since back() below is undefined on an empty string.
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u) << code << " starts with a byte order mark";
        EXPECT_EQ(text.find('\r'), std::string::npos) << code << " has a carriage return";
        EXPECT_EQ(text.back(), '\n') << code << " lacks a final line end";
        EXPECT_EQ(text.find("\n\n"), std::string::npos) << code << " has a blank line";
        EXPECT_TRUE(IsValidUtf8(text)) << code;
        // The outer size is the number of columns, not rows.
        EXPECT_EQ(CSVReader::SplitCsvGrid(text).size(), 2u) << code << " must have exactly two columns";
    }
}

TEST(LocalizationTables, LoadWithoutDuplicatesAndListTheSameKeysInTheSameOrder) {
    const auto& tables = Tables();
    ASSERT_EQ(tables.size(), std::size(LANGUAGES));
    const LoadedTable& en = tables.at("EN");
    // With no English keys the comparisons over en.keys would pass without checking anything.
    ASSERT_FALSE(en.keys.empty());
    for (const char* code : LANGUAGES) {
        const LoadedTable& table = tables.at(code);
        EXPECT_EQ(table.code, code) << "the service fell back instead of loading " << code;
        EXPECT_EQ(table.duplicateErrors, 0) << code << ":\n" << table.log;
        // Keys A, B, A would give a set of 2 against a list of 3.
        EXPECT_EQ(std::set<std::string>(table.keys.begin(), table.keys.end()).size(), table.keys.size())
            << code << " repeats a key";
        EXPECT_EQ(table.keys, en.keys) << code << " differs from EN in its keys or their order";
    }
}

TEST(LocalizationTables, EveryTextIsFilledAndKeepsThePlaceholdersOfEnglish) {
    const auto& tables = Tables();
    const LoadedTable& en = tables.at("EN");
    for (const char* code : LANGUAGES) {
        const LoadedTable& table = tables.at(code);
        // Walks the English keys, so a key found only in another table is not seen here; the
        // comparison of key lists above catches that.
        for (const std::string& key : en.keys) {
            const auto it = table.texts.find(key);
            ASSERT_NE(it, table.texts.end()) << code << " lacks " << key;
            EXPECT_FALSE(IsMissing(it->second)) << code << " " << key << ": " << it->second;
            EXPECT_EQ(Placeholders(it->second), Placeholders(en.texts.at(key))) << code << " " << key;
            // A quote left at either end means a quoted field was not closed where it should be.
            EXPECT_NE(it->second.front(), '"') << code << " " << key;
            EXPECT_NE(it->second.back(), '"') << code << " " << key;
            // A lone brace is a typo of a placeholder the formatter would choke on.
            std::string rest = it->second;
            // Removes each occurrence of each placeholder, so "{0} of {0}" becomes " of " and a
            // brace that remains belongs to none. The set returned by Placeholders holds its own
            // copies, so erasing from rest does not disturb the loop.
            for (const std::string& p : Placeholders(rest))
                for (std::size_t at; (at = rest.find(p)) != std::string::npos;)
                    rest.erase(at, p.size());
            EXPECT_EQ(rest.find_first_of("{}"), std::string::npos)
                << code << " " << key << ": " << it->second;
        }
    }
}

TEST(LocalizationTables, HoldEveryKeyTheCodeLooksUp) {
    const auto& tables = Tables();
    for (const char* code : LANGUAGES) {
        const LoadedTable& table = tables.at(code);
        for (const char* key : CODE_KEYS) {
            const auto it = table.texts.find(key);
            ASSERT_NE(it, table.texts.end()) << code << " lacks \"" << key << "\"";
            EXPECT_FALSE(IsMissing(it->second)) << code << " " << key;
            // GetTextByKey hands texts over as they stand, so a backslash-n would show as two characters.
            EXPECT_EQ(it->second.find("\\n"), std::string::npos) << code << " " << key;
        }
        // A missing key is treated as empty text, which has no placeholders and so fails the
        // comparison instead of throwing. The match is exact: an additional {1} fails too.
        for (const char* key : CODE_FORMAT_KEYS)
            EXPECT_EQ(Placeholders(table.texts.count(key) ? table.texts.at(key) : ""),
                      std::set<std::string>{"{0}"})
                << code << " " << key;
    }
}

/*
 * Follows localized text from CSV bytes to the string a menu shows. Plain tests cover placeholder
 * filling, line and grid splitting, and turning a table into a key-to-text map. The fixture tests
 * then run a whole LocalizationService over table files and a preference store in a temporary
 * directory, and check both the texts and the stored code. The service is reachable through a
 * process-wide instance while it lives, so each test keeps it in a local variable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/PreferenceStore.h"
#include "engine/Resources.h"
#include "game/menus/MenuText.h"
#include "game/menus/localization/CSVReader.h"
#include "game/menus/localization/LocalizationService.h"
#include "tests/support/LogCapture.h"

using Localization::CSVReader;
using Localization::LocalizationService;

namespace {

std::map<std::string, std::string> Table(const std::string& csv) {
    std::map<std::string, std::string> library;
    LocalizationService::ParseTable(csv, library);
    return library;
}

// Gives each test its own directory with an EN table holding Stage and Play and a ZH_TW table that
// lacks Play. That gap shows whether a switch leaves old entries behind.
class LocalizationFixture : public ::testing::Test {
  protected:
    // The path joins process id and test name, so test processes running side by side do not share
    // files. resources is built from dir, so dir has to be declared first.
    LocalizationFixture()
        : dir(std::filesystem::temp_directory_path() /
              ("chompchain-l10n-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          resources(dir.string()) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "localization");
        std::filesystem::create_directories(dir / "profile");
        Write("EN", "Key,Text\nStage,Stage\nPlay,Play\n");
        Write("ZH_TW", "Key,Text\r\nStage,關卡\r\n");
        store = std::move(*engine::PreferenceStore::Open((dir / "profile").string()));
    }
    // The store goes first, so that it is destroyed while its directory still exists.
    ~LocalizationFixture() override {
        store.reset();
        std::filesystem::remove_all(dir);
    }
    // Binary mode keeps LF and CRLF as written on any platform. The temporary stream closes at the
    // end of the statement, so the file is complete on return.
    void Write(const std::string& code, const std::string& text) {
        std::ofstream(dir / "localization" / (code + ".csv"), std::ios::binary) << text;
    }

    std::filesystem::path dir;
    engine::Resources resources;
    std::unique_ptr<engine::PreferenceStore> store;
};

}  // namespace

// Without a language loaded a key is its own text, so the keys here are the texts filled.
TEST(MenuText, FilledReplacesEveryPlaceholderOnce) {
    ASSERT_EQ(LocalizationService::Instance(), nullptr);
    struct Case {
        const char* key;
        const char* value;
        const char* filled;
    } cases[] = {
        {"Page {0}", "3", "Page 3"},
        {"{0} of {0}", "12", "12 of 12"},
        {"No placeholder", "3", "No placeholder"},
        {"Page {0}", "{0}", "Page {0}"},  // a value that looks like the placeholder is not filled again
        {"{0}", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::MenuText::Filled(c.key, c.value), c.filled) << c.key;
}

TEST(CsvReader, FieldsQuotesAndLineEnds) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,b", {"a", "b"}},    {"a,,b", {"a", "", "b"}},      {",a", {"", "a"}},
        {"a,", {"a"}},  // a trailing comma adds no field
        {"a\r", {"a", ""}},     {"\"x, y\",z", {"x, y", "z"}}, {"\"say \"\"hi\"\"\"", {"say \"\"hi\"\""}},
        {"\"open", {"\"open"}},  // no closing quote: read as plain text
        {"\"\"", {"\"\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSVReader::SplitCsvLine(c.line), c.fields) << c.line;

    // The grid is indexed by column, then row. The three header fields give 3 columns, and two
    // lines give 2 + 1 = 3 rows. Doubled quotes, which SplitCsvLine leaves doubled, come out
    // single here.
    const auto grid = CSVReader::SplitCsvGrid("h1,h2,h3\nk,\"a \"\"b\"\", c\"");
    ASSERT_EQ(grid.size(), 3u);
    ASSERT_EQ(grid[0].size(), 3u) << "one row per line plus one";
    EXPECT_EQ(grid[1][1], "a \"b\", c");
    EXPECT_EQ(grid[2][1], "") << "cells a line does not reach stay empty";
}

TEST(LocalizationTable, ParsesKeysFirstTextWinsAndHeaderIgnored) {
    EXPECT_EQ(Table("Stage,Stage\nStage,Stage").size(), 1u)
        << "row 0 is a header even when it looks like data";
    EXPECT_EQ(Table("k,t\nStage,Stage\n").at("Stage"), "Stage");
    EXPECT_EQ(Table("k,t\r\nPlay,Go\r\n"), Table("k,t\nPlay,Go\n")) << "CRLF reads like LF";

    testsupport::LogCapture log;
    const auto t = Table("k,t\nPlay,first\nPlay,second\nGo,one,extra\n,orphan\nEmpty,\n");
    EXPECT_EQ(t.at("Play"), "first");
    EXPECT_EQ(t.at("Go"), "one");
    EXPECT_EQ(t.count("Empty"), 0u);
    // One line per table, however many duplicates it has.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Key Play already exist, and 1 more"), 1) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << log.Dump();
    EXPECT_EQ(Table("k,t\nLine,one\\ntwo\n").at("Line"), "one\\ntwo") << "backslash-n is kept as it stands";
}

TEST(LocalizationTable, ABrokenTableGivesOneLineWithItsBytesEscaped) {
    std::string garbage = "k,t\n";
    // All 300 rows share one key. The first is kept and 299 are duplicates: the message names the
    // key once and counts the other 298.
    for (int i = 0; i < 300; ++i)
        garbage += "\x1b[31m\xff\xfe,x\n";
    testsupport::LogCapture log;
    Table(garbage);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Key \\x1B[31m\\xFF\\xFE already exist, and 298 more"), 1)
        << log.Dump();
}

TEST_F(LocalizationFixture, LookupSwitchAndFallback) {
    LocalizationService service(*store, resources);
    EXPECT_EQ(service.Localization(), "EN") << "a system language name names no table";
    EXPECT_EQ(LocalizationService::Instance(), &service);
    EXPECT_EQ(service.GetTextByKey("Stage"), "Stage");
    EXPECT_EQ(service.GetTextByKey(""), "[EMPTY]");
    EXPECT_EQ(service.GetTextByKey("Nope"), "[ERROR KEY Nope]");

    int changes = 0;
    service.OnChangeLocalization.push_back({nullptr, [&] { ++changes; }});
    service.SetLocalization("ZH_TW");
    EXPECT_EQ(service.GetTextByKey("Stage"), "關卡");
    EXPECT_EQ(service.GetTextByKey("Play"), "[ERROR KEY Play]") << "a switch replaces the whole table";
    EXPECT_EQ(store->GetString("localization"), "ZH_TW");

    for (const char* missing : {"ZH_CN", "../EN", "fr"}) {
        service.SetLocalization(missing);
        EXPECT_EQ(service.Localization(), "EN") << missing;
        EXPECT_EQ(service.GetTextByKey("Play"), "Play") << missing;
    }
    // One call for ZH_TW and one for each missing code, 1 + 3 = 4. The last two count although the
    // language was EN already.
    EXPECT_EQ(changes, 4);
    // The code fallen back to is stored, not the one asked for.
    EXPECT_EQ(store->GetString("localization"), "EN");
}

TEST_F(LocalizationFixture, StartsOnTheStoredCodeAndSurvivesAMissingEnglishTable) {
    store->SetString("localization", "ZH_TW");
    {
        LocalizationService service(*store, resources);
        EXPECT_EQ(service.Localization(), "ZH_TW");
    }
    EXPECT_EQ(LocalizationService::Instance(), nullptr);
    std::filesystem::remove(dir / "localization" / "EN.csv");
    LocalizationService service(*store, resources);
    service.SetLocalization("EN");
    // Stage is a key of both fixture tables, so the error text shows that no entry of an earlier
    // table is left when EN cannot be read either.
    EXPECT_EQ(service.GetTextByKey("Stage"), "[ERROR KEY Stage]");
}

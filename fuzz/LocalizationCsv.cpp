// The localization tables: the CSV splitter and the table built from its grid.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/QuietLog.h"
#include "game/menus/localization/CSVReader.h"
#include "game/menus/localization/LocalizationService.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto grid = Localization::CSVReader::SplitCsvGrid(text);
    // Every column has one row per line plus the empty last row.
    std::size_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    for (const auto& column : grid) {
        FUZZ_CHECK(column.size() == lines + 1);
        FUZZ_CHECK(column.back().empty());
    }

    std::map<std::string, std::string> library;
    Localization::LocalizationService::ParseTable(text, library);
    for (const auto& [key, value] : library) {
        FUZZ_CHECK(!key.empty());
        FUZZ_CHECK(!value.empty());
    }
    // The first text of a key wins, so a second pass over the same table changes nothing.
    auto again = library;
    Localization::LocalizationService::ParseTable(text, again);
    FUZZ_CHECK(again == library);
    return 0;
}

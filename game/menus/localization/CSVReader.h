#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Localization {

/// Splits the comma-separated localization tables. Fields may be quoted ("a, b" keeps its comma) and a
/// doubled quote inside a field stands for one quote.
class CSVReader {
  public:
    /// Grid indexed [column][row]: as many columns as the longest line has fields, one row per line plus one
    /// empty row; cells a line does not reach are empty. Doubled quotes are already reduced to one.
    static std::vector<std::vector<std::string>> SplitCsvGrid(std::string_view csvText);

    /// The fields of one line, quotes of quoted fields removed (doubled quotes not yet reduced).
    static std::vector<std::string> SplitCsvLine(std::string_view line);
};

}  // namespace Localization

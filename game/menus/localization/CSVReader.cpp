#include "game/menus/localization/CSVReader.h"

#include <algorithm>

namespace Localization {
namespace {

bool IsSeparator(char c) {
    return c == ',' || c == '\r' || c == '\n';
}

// A quoted field starting at `start` (a quote): one or more characters that are not a quote or are a doubled
// quote, then a closing quote. Like a greedy regular expression, the longest match wins, so a dangling pair
// at the end gives its first quote back as the closing one. Returns the position after the closing quote, or
// npos.
std::size_t MatchQuoted(std::string_view line, std::size_t start, std::string_view& inner) {
    std::size_t pos = start + 1;
    std::size_t lastPairStart = std::string_view::npos;
    while (pos < line.size()) {
        if (line[pos] != '"') {
            ++pos;
        } else if (pos + 1 < line.size() && line[pos + 1] == '"') {
            lastPairStart = pos;
            pos += 2;
        } else {
            break;
        }
    }
    std::size_t closing = pos;
    if (closing >= line.size()) {
        // No closing quote: fall back to the first quote of the last pair, if something precedes it.
        if (lastPairStart == std::string_view::npos) return std::string_view::npos;
        closing = lastPairStart;
    }
    if (closing == start + 1) return std::string_view::npos;  // at least one character is required
    inner = line.substr(start + 1, closing - start - 1);
    return closing + 1;
}

void ReduceDoubledQuotes(std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        out.push_back(s[i]);
        if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') ++i;
    }
    s = std::move(out);
}

}  // namespace

std::vector<std::string> CSVReader::SplitCsvLine(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const char c = line[pos];
        if (IsSeparator(c)) {
            fields.emplace_back();
            // The empty field takes one comma with it; a line break character is only stepped over.
            ++pos;
            continue;
        }
        if (c == '"') {
            std::string_view inner;
            if (const std::size_t end = MatchQuoted(line, pos, inner); end != std::string_view::npos) {
                fields.emplace_back(inner);
                pos = end;
                if (pos < line.size() && line[pos] == ',') ++pos;
                continue;
            }
        }
        std::size_t end = pos;
        while (end < line.size() && !IsSeparator(line[end]))
            ++end;
        fields.emplace_back(line.substr(pos, end - pos));
        pos = end;
        if (pos < line.size() && line[pos] == ',') ++pos;
    }
    return fields;
}

std::vector<std::vector<std::string>> CSVReader::SplitCsvGrid(std::string_view csvText) {
    std::vector<std::vector<std::string>> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = csvText.find('\n', start);
        lines.push_back(
            SplitCsvLine(csvText.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    std::size_t columns = 0;
    for (const auto& l : lines)
        columns = std::max(columns, l.size());
    std::vector<std::vector<std::string>> grid(columns, std::vector<std::string>(lines.size() + 1));
    for (std::size_t row = 0; row < lines.size(); ++row) {
        for (std::size_t col = 0; col < lines[row].size(); ++col) {
            grid[col][row] = std::move(lines[row][col]);
            ReduceDoubledQuotes(grid[col][row]);
        }
    }
    return grid;
}

}  // namespace Localization

/*
 * Turns numbers, durations, dates and JSON text into display strings or plain values. The
 * functions are independent of each other except that FormatSign builds on FormatDouble, and that
 * ConvertToHMS and RandomString both assemble their text in one static builder. Each of those two
 * clears the builder first and returns a copy, so a result stays intact when the next call reuses
 * the buffer. Failures of the JSON reader come back as an error result that names the offending
 * element.
 */
#include "game/framework/GameUtil.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Random.h"

namespace game {

std::string GameUtil::stringBuilder;

namespace {

// The width is a minimum: longer text is kept whole, so 123 padded to 2 stays "123".
void PadLeft(std::string& out, const std::string& text, std::size_t width, char pad) {
    if (text.size() < width) out.append(width - text.size(), pad);
    out += text;
}

void AppendPadded2(std::string& out, int value) {
    PadLeft(out, std::to_string(value), 2, '0');
}

constexpr std::array<const char*, 12> MONTHS = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
constexpr std::array<const char*, 7> WEEKDAYS = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

// Adds 1 to a string of decimal digits, growing it on carry out of the top digit.
void IncrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached when every digit was 9 or there were none: "99" has become "00" and now becomes
    // "100", and an empty string becomes "1". FormatDouble needs the empty case for values such as
    // 0.005.
    digits.insert(digits.begin(), '1');
}

// Builds a zero-based position such as "[2]"; a row and a cell joined read "[2][0]" in error
// messages.
std::string Index(std::size_t i) {
    std::string text(1, '[');
    text.append(std::to_string(i)).push_back(']');
    return text;
}

}  // namespace

void GameUtil::DebugLog(std::string_view) {}

bool GameUtil::ToBool(std::string_view boolStr) {
    // Only ASCII letters are lowered, so the outcome doesn't depend on the locale. Nothing is
    // trimmed: " true" is false.
    std::string lower(boolStr);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower == "true" || lower == "1";
}

engine::Result<std::vector<std::vector<std::int32_t>>> GameUtil::ConvertJSONTo2DIntArray(
    std::string_view jsonArray) {
    const auto fail = [](std::string message) { return engine::Fail(std::move(message)); };
    try {
        // The last argument turns parse exceptions off, so malformed text arrives as a discarded
        // document and gets its own message instead of passing through the catch below.
        const nlohmann::json document =
            nlohmann::json::parse(jsonArray.begin(), jsonArray.end(), nullptr, false);
        if (document.is_discarded()) return fail("not valid JSON");
        if (!document.is_array()) return fail(std::string("expected an array, got ") + document.type_name());
        std::vector<std::vector<std::int32_t>> rows;
        rows.reserve(document.size());
        for (std::size_t i = 0; i < document.size(); ++i) {
            const nlohmann::json& row = document[i];
            const std::string where = Index(i);
            if (!row.is_array()) return fail(where + ": expected an array, got " + row.type_name());
            // The reference stays valid through the inner loop because rows grows only once per
            // outer pass.
            std::vector<std::int32_t>& out = rows.emplace_back();
            out.reserve(row.size());
            for (std::size_t j = 0; j < row.size(); ++j) {
                const nlohmann::json& cell = row[j];
                const std::string cellWhere = where + Index(j);
                if (!cell.is_number())
                    return fail(cellWhere + ": expected a number, got " + cell.type_name());
                // A double holds every 32-bit integer exactly, so nothing in range is altered.
                // Larger integers may be rounded here, but they still fail the range check.
                const double value = cell.get<double>();
                // 3.0 passes as 3, while 3.5 is refused.
                if (cell.is_number_float() && std::trunc(value) != value) {
                    return fail(cellWhere + ": expected a whole number, got " + cell.dump());
                }
                // Must come before the cast below, because converting an out-of-range double to an
                // integer is undefined.
                if (value < std::numeric_limits<std::int32_t>::min() ||
                    value > std::numeric_limits<std::int32_t>::max()) {
                    return fail(cellWhere + ": number out of range: " + cell.dump());
                }
                out.push_back(static_cast<std::int32_t>(value));
            }
        }
        return rows;
    } catch (const std::exception& e) {
        return fail(std::string("could not read JSON: ") + e.what());
    }
}

double GameUtil::CurrentUnixTime() {
    // system_clock counts from 1970-01-01 00:00:00 UTC.
    using Seconds = std::chrono::duration<double>;
    // This is the wall clock, which can jump when the system time is changed, so differences
    // between two calls are not a reliable measure of elapsed time.
    return std::chrono::duration_cast<Seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string GameUtil::FormatSign(double number) {
    std::string text = FormatDouble(number);
    // Negative numbers already carry their minus from FormatDouble, and zero gets no sign.
    if (number > 0) text.insert(text.begin(), '+');
    return text;
}

std::string GameUtil::FormatDouble(double number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";

    // Round on 15 significant decimal digits first, as the player reads the number: 2.675 is "2.68", not the
    // "2.67" its binary value would round to.
    char mantissa[32];
    // One digit before the point and 14 after it give the 15 significant digits. The sign is left
    // out here and put back at the end.
    std::snprintf(mantissa, sizeof mantissa, "%.14e", std::fabs(number));
    std::string digits;
    for (const char* p = mantissa; *p != 'e'; ++p) {
        if (*p != '.') digits += *p;
    }
    // The power of ten of the first digit: 1234.5 prints as 1.23450000000000e+03, so the exponent
    // is 3 and the scaled number has 3 + 1 + 2 = 6 digits, "123450".
    const int exponent = std::atoi(std::strchr(mantissa, 'e') + 1);

    // Digits of |number| * 100, truncated, then rounded half away from zero on the next digit.
    const int scaledLength = exponent + 1 + 2;
    std::string scaled;
    // With a length of zero or less the number is below 0.01 and has no whole hundredths, so
    // scaled stays empty.
    if (scaledLength > 0) {
        scaled =
            digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(scaledLength)));
        // Large numbers need more places than the 15 known digits; the rest are filled with zeros.
        if (scaled.size() < static_cast<std::size_t>(scaledLength))
            scaled.append(scaledLength - scaled.size(), '0');
    }
    // For 2.675 the length is 3: scaled is "267", the next digit is 5, and the result becomes
    // "268". For 0.005 the length is 0, so the first digit itself decides and gives 0.01. A
    // negative length means less than 0.001, which can't round up.
    const bool roundUp = scaledLength >= 0 && scaledLength < static_cast<int>(digits.size()) &&
                         digits[static_cast<std::size_t>(scaledLength)] >= '5';
    if (roundUp) IncrementDigits(scaled);

    const std::size_t firstNonZero = scaled.find_first_not_of('0');
    if (firstNonZero == std::string::npos) return "0";  // also for values that round to zero: never "-0"
    scaled.erase(0, firstNonZero);
    // At least three digits are needed for one whole digit and two decimals: "1" becomes "001",
    // which is split into "0" and "01".
    if (scaled.size() < 3) scaled.insert(0, 3 - scaled.size(), '0');

    const std::string whole = scaled.substr(0, scaled.size() - 2);
    std::string fraction = scaled.substr(scaled.size() - 2);
    // Drops trailing zeros, so "50" leaves ".5" and "00" leaves no decimal point at all.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    std::string out;
    if (number < 0) out += '-';
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: in "1234567" before
        // the 2 (six left) and before the 5 (three left).
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    if (!fraction.empty()) out += '.' + fraction;
    return out;
}

std::string GameUtil::MaskString(std::string_view str, int revealChars) {
    const std::size_t reveal = revealChars > 0 ? static_cast<std::size_t>(revealChars) : 0;

    // Character starts, so a multi-byte character is never cut in half.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < str.size(); ++i) {
        // UTF-8 continuation bytes have the top bits 10; any other byte begins a character.
        if ((static_cast<unsigned char>(str[i]) & 0xC0) != 0x80) starts.push_back(i);
    }

    std::string tail;
    std::size_t tailChars = 0;
    // Too short a text is filled with zeros in front, so the tail always has exactly the number of
    // characters asked for.
    if (starts.size() < reveal) {
        tail.assign(reveal - starts.size(), '0');
        tail += str;
        tailChars = reveal;
    } else if (reveal > 0) {
        // Cuts at the start of the first revealed character: "héllo" with 4 gives "éllo", and
        // three stars go in front.
        tail = std::string(str.substr(starts[starts.size() - reveal]));
        tailChars = reveal;
    }

    std::string out;
    // Seven or more revealed characters leave no room for stars; the unsigned subtraction would
    // wrap without this test.
    if (tailChars < 7) out.assign(7 - tailChars, '*');
    out += tail;
    return out;
}

std::string GameUtil::ConvertToHMS(int seconds, bool isFullName) {
    stringBuilder.clear();
    const int days = seconds / 86400;
    const int hours = (seconds % 86400) / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int secs = seconds % 60;

    if (days != 0) {
        stringBuilder += std::to_string(days);
        stringBuilder += isFullName ? (days < 2 ? " day " : " days ") : "d ";
    }
    if (hours != 0) {
        AppendPadded2(stringBuilder, hours);
        stringBuilder += isFullName ? (hours < 2 ? " hour " : " hours ") : ":";
    }
    if (minutes != 0) {
        AppendPadded2(stringBuilder, minutes);
        stringBuilder += isFullName ? (minutes < 2 ? " minute " : " minutes ") : ":";
    }
    // Seconds are padded only behind a larger part: 5 gives "5s", but 65 gives "01:05".
    if (stringBuilder.empty()) {
        stringBuilder += std::to_string(secs);
    } else {
        AppendPadded2(stringBuilder, secs);
    }
    if (isFullName) {
        stringBuilder += secs < 2 ? " second" : " seconds";
    } else if (days == 0 && hours == 0 && minutes == 0) {
        // The unit letter is added only when seconds stand alone; after a larger part the colon or
        // "d" already shows the format.
        stringBuilder += 's';
    }
    return stringBuilder;
}

std::int32_t GameUtil::ConvertDayToSeconds(int numOfDays) {
    // Wrapping would turn a long span into a negative one.
    const std::int64_t value = static_cast<std::int64_t>(numOfDays) * 86400;
    // 24855 days is the largest span that fits, at 2147472000 seconds; 24856 already clamps. The
    // product is computed in 64 bits so that it can be compared at all.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::string GameUtil::RandomString(int length) {
    stringBuilder.clear();
    engine::Random& random = engine::Random::Shared();
    for (int i = 0; i < length; ++i) {
        // Range has to leave out its upper bound, since the index CHARSET.size() is past the last
        // character.
        stringBuilder += CHARSET[static_cast<std::size_t>(random.Range(0, static_cast<int>(CHARSET.size())))];
    }
    return stringBuilder;
}

std::string GameUtil::FormatDateTime(const std::tm& time, std::string_view pattern) {
    const auto name = [](const auto& names, int index) -> std::string {
        // An index outside the table gives empty text, on which the three-letter substr below is
        // still valid.
        return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)]
                                                                    : "";
    };
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // Counts the repeats of one letter, because the length of the run selects the form: "MM"
        // is a number and "MMMM" a name.
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        const auto number = [&](int value, std::size_t width) {
            PadLeft(out, std::to_string(value), width, '0');
        };
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        const int hour12 = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
        switch (c) {
            case 'd':
                if (run <= 2) {
                    number(time.tm_mday, run);
                } else {
                    const std::string day = name(WEEKDAYS, time.tm_wday);
                    out += run == 3 ? day.substr(0, 3) : day;
                }
                break;
            case 'M':
                if (run <= 2) {
                    number(time.tm_mon + 1, run);
                } else {
                    const std::string month = name(MONTHS, time.tm_mon);
                    out += run == 3 ? month.substr(0, 3) : month;
                }
                break;
            case 'y':
                if (run <= 2) {
                    // For 2005, "y" gives "5" and "yy" gives "05".
                    number((time.tm_year + 1900) % 100, run);
                } else {
                    number(time.tm_year + 1900, run);
                }
                break;
            case 'h':
                // Longer runs are treated as two letters, so "hhh" prints the same as "hh".
                number(hour12, std::min<std::size_t>(run, 2));
                break;
            case 'H':
                number(time.tm_hour, std::min<std::size_t>(run, 2));
                break;
            case 'm':
                number(time.tm_min, std::min<std::size_t>(run, 2));
                break;
            case 's':
                number(time.tm_sec, std::min<std::size_t>(run, 2));
                break;
            case 't':
                out += time.tm_hour < 12 ? (run == 1 ? "A" : "AM") : (run == 1 ? "P" : "PM");
                break;
            default:
                // Copies the whole run, since i then skips past all of it.
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

}  // namespace game

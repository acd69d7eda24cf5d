#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace game {

/// Text formatting of numbers, durations and dates, random identifiers and small conversions shared by every
/// subsystem. Main thread only: RandomString and ConvertToHMS share one builder.
class GameUtil {
  public:
    /// "dd MMMM yyyy h:mm tt", e.g. "05 March 2024 3:07 PM". FormatDateTime understands this pattern.
    static constexpr std::string_view DATETIME_STRING_FORMAT = "dd MMMM yyyy h:mm tt";

    /// Diagnostic hook; discards its text.
    static void DebugLog(std::string_view log);

    /// True exactly for "true" (any case) and "1".
    static bool ToBool(std::string_view boolStr);

    /// Reads a JSON array of arrays of whole numbers, row by row. Fails if the text is not JSON, a row is not
    /// an array, or an element is not a whole 32-bit number.
    static engine::Result<std::vector<std::vector<std::int32_t>>> ConvertJSONTo2DIntArray(
        std::string_view jsonArray);

    /// Seconds since 1970-01-01 00:00:00 UTC, fraction kept.
    static double CurrentUnixTime();

    /// "+" before positive numbers, otherwise FormatDouble alone.
    static std::string FormatSign(double number);

    /// Pattern "#,##0.##": comma grouping, at least one integer digit, up to two decimals rounded half away
    /// from zero, no trailing zeros. 1234567 -> "1,234,567", 12.5 -> "12.5", 7.0 -> "7".
    static std::string FormatDouble(double number);

    /// The last `revealChars` characters (zero-padded when shorter), left-padded with '*' to 7 characters:
    /// ("12", 3) -> "****012". Counts UTF-8 characters, not bytes.
    static std::string MaskString(std::string_view str, int revealChars);

    /// Duration text. Short: "5s", "01:05", "01:01:01", "1d 00". Full: "1 second", "02 minutes 02 seconds",
    /// "1 day 01 hour 01 minute 01 second". Zero parts are skipped, so 60 and 3600 both give "01:00".
    static std::string ConvertToHMS(int seconds, bool isFullName);

    /// numOfDays * 86400, clamped to the 32-bit range instead of wrapping.
    static std::int32_t ConvertDayToSeconds(int numOfDays);

    /// `length` characters drawn uniformly from a-z, A-Z, 0-9 with the shared generator. Identifiers, not
    /// secrets. Empty for length <= 0.
    static std::string RandomString(int length);

    /// Formats a broken-down time with a .NET-style pattern: d dd MMM MMMM yy yyyy h hh H HH m mm s ss tt;
    /// any other character is copied. English month names and AM/PM.
    static std::string FormatDateTime(const std::tm& time, std::string_view pattern = DATETIME_STRING_FORMAT);

  private:
    static constexpr std::string_view CHARSET =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::string stringBuilder;
};

}  // namespace game

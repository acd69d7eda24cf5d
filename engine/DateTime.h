#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// An instant, in 100-nanosecond ticks (the resolution of the round-trip text form).
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using Instant = std::chrono::time_point<std::chrono::system_clock, Ticks>;

/// Date and time services of the device: the current instant, the local UTC offset (from the TZ database, so
/// it follows daylight saving), parsing and round-trip formatting.
class DateTime {
  public:
    static Instant Now();

    /// Offset of local time from UTC at `at`, in seconds (east positive).
    static int LocalOffsetSeconds(Instant at);

    /// Parses ISO 8601 text: "yyyy-MM-dd", "yyyy-MM-ddTHH:mm[:ss[.fraction]]" (a space may replace the T),
    /// optionally followed by "Z", "±hh:mm", "±hhmm" or "±hh". Text without a zone is local time.
    /// Returns nothing for anything else, including out-of-range fields (month 13, 25 o'clock, Feb 30) and
    /// instants outside the years 0000 to 9999 in UTC (which the round-trip form could not write).
    static std::optional<Instant> Parse(std::string_view text);

    /// The round-trip form in local time: yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm (seven fraction digits). Parse
    /// reads it back to the same instant: a local offset with seconds is written truncated to the minute,
    /// with the clock fields to match, and where local time would leave the four-digit years, UTC is
    /// written.
    static std::string FormatRoundTrip(Instant at);

    /// Local calendar fields of an instant, for display formats.
    struct Fields {
        int year, month, day, hour, minute, second;
        std::int64_t ticksOfSecond;  // 0 .. 9'999'999
    };
    static Fields ToLocalFields(Instant at);
};

}  // namespace engine

/*
 * Converts instants to and from calendar fields and text. Parse walks the text from date to
 * optional time, fraction and zone, checks the ranges, and only then computes UTC seconds: by
 * calendar arithmetic when a zone is written, through the C library's local zone when not.
 * FormatRoundTrip goes the other way and writes the local offset beside the fields. Fractions are
 * counted in ticks, seven decimal digits of a second.
 */
#include "engine/DateTime.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

// Reads exactly count digits at pos; out is written only on success, so defaults survive a
// failure. Text that is too short fails before any character is read.
bool Digits(std::string_view s, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > s.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

bool IsLeap(int y) {
    // 2000 is a leap year, 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    // The month must already be 1 to 12, as it indexes the table.
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : DAYS[m - 1];
}

// Needs fields already checked. 1970-01-02 01:00:00 gives 86400 + 3600 = 90000; days before 1970
// count negative.
std::int64_t UtcSecondsFromFields(int y, int mo, int d, int h, int mi, int s) {
    using namespace std::chrono;
    const sys_days day =
        year_month_day{year{y}, month{static_cast<unsigned>(mo)}, std::chrono::day{static_cast<unsigned>(d)}};
    return day.time_since_epoch().count() * 86400LL + h * 3600LL + mi * 60LL + s;
}

// The text form has four-digit years; an instant outside them could not be written back.
const std::int64_t FIRST_UTC_SECOND = UtcSecondsFromFields(0, 1, 1, 0, 0, 0);
// The limits are in UTC, so a text with year 9999 can still be refused: 9999-12-31T23:59:59-01:00
// is an hour past the end.
const std::int64_t LAST_UTC_SECOND = UtcSecondsFromFields(9999, 12, 31, 23, 59, 59);

DateTime::Fields UtcFields(Instant at) {
    using namespace std::chrono;
    // Rounds down, not towards zero, so times before 1970 fall on the right day: one tick before
    // the epoch is 23:59:59 of 1969-12-31 with 9999999 ticks.
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const auto seconds = floor<std::chrono::seconds>(at - day);
    return DateTime::Fields{static_cast<int>(date.year()),
                            static_cast<int>(static_cast<unsigned>(date.month())),
                            static_cast<int>(static_cast<unsigned>(date.day())),
                            static_cast<int>(seconds.count() / 3600),
                            static_cast<int>(seconds.count() / 60 % 60),
                            static_cast<int>(seconds.count() % 60),
                            (at - day - seconds).count()};
}

}  // namespace

Instant DateTime::Now() {
    return std::chrono::time_point_cast<Ticks>(std::chrono::system_clock::now());
}

int DateTime::LocalOffsetSeconds(Instant at) {
    const std::time_t t =
        static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count());
    std::tm local{};
    localtime_r(&t, &local);
    // Seconds east of UTC at that instant, daylight saving included.
    return static_cast<int>(local.tm_gmtoff);
}

std::optional<Instant> DateTime::Parse(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);

    int y, mo, d, h = 0, mi = 0, s = 0;
    std::int64_t fraction = 0;  // ticks
    // The length test stands before text[4] and text[7] are read.
    if (!Digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, mo) ||
        text[7] != '-' || !Digits(text, 8, 2, d))
        return std::nullopt;
    std::size_t pos = 10;
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ') return std::nullopt;
        if (!Digits(text, pos + 1, 2, h) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
            !Digits(text, pos + 4, 2, mi))
            return std::nullopt;
        // Steps over the separator, two digits, the colon and two digits.
        pos += 6;
        if (pos < text.size() && text[pos] == ':') {
            if (!Digits(text, pos + 1, 2, s)) return std::nullopt;
            pos += 3;
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                int digits = 0;
                while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
                    // Digits past the seventh are dropped, not rounded, which also keeps a long
                    // fraction from overflowing.
                    if (digits < 7) fraction = fraction * 10 + (text[pos] - '0');
                    ++digits;
                    ++pos;
                }
                if (digits == 0) return std::nullopt;
                // Fills up to seven digits: ".5" becomes 5000000 ticks.
                for (int i = digits; i < 7; ++i)
                    fraction *= 10;
            }
        }
    }
    // The month is tested first because DaysInMonth relies on it. Hour 24 and second 60 are
    // refused.
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;

    // Empty means local time, which differs from an explicit offset of zero.
    std::optional<int> offsetSeconds;
    if (pos < text.size()) {
        const char c = text[pos];
        if ((c == 'Z' || c == 'z') && pos + 1 == text.size()) {
            offsetSeconds = 0;
        } else if (c == '+' || c == '-') {
            int oh = 0, om = 0;
            const std::string_view zone = text.substr(pos + 1);
            // The conditions themselves read the zone, so the bodies are empty; "05:30", "0530"
            // and "05" are the accepted forms.
            if (zone.size() == 5 && zone[2] == ':' && Digits(zone, 0, 2, oh) && Digits(zone, 3, 2, om)) {
            } else if (zone.size() == 4 && Digits(zone, 0, 2, oh) && Digits(zone, 2, 2, om)) {
            } else if (zone.size() == 2 && Digits(zone, 0, 2, oh)) {
            } else {
                return std::nullopt;
            }
            if (oh > 14 || om > 59) return std::nullopt;
            offsetSeconds = (c == '-' ? -1 : 1) * (oh * 3600 + om * 60);
        } else {
            return std::nullopt;
        }
    }

    std::int64_t utcSeconds;
    if (offsetSeconds) {
        // Local time is UTC plus the offset, so it is taken away: "-05:30" is -19800 and moves the
        // time 19800 seconds later.
        utcSeconds = UtcSecondsFromFields(y, mo, d, h, mi, s) - *offsetSeconds;
    } else {
        std::tm local{};
        local.tm_year = y - 1900;
        local.tm_mon = mo - 1;
        local.tm_mday = d;
        local.tm_hour = h;
        local.tm_min = mi;
        local.tm_sec = s;
        // Has mktime work out for itself whether daylight saving applies.
        local.tm_isdst = -1;
        const std::time_t t = std::mktime(&local);
        // -1 is both the failure value and the second before the epoch, which can fall in local
        // 1969 or 1970, so in those years it is accepted.
        if (t == static_cast<std::time_t>(-1) && !(y == 1969 || y == 1970)) return std::nullopt;
        utcSeconds = static_cast<std::int64_t>(t);
    }
    if (utcSeconds < FIRST_UTC_SECOND || utcSeconds > LAST_UTC_SECOND) return std::nullopt;
    // The fraction always counts forward from the whole second, also before 1970.
    return Instant(std::chrono::duration_cast<Ticks>(std::chrono::seconds(utcSeconds)) + Ticks(fraction));
}

DateTime::Fields DateTime::ToLocalFields(Instant at) {
    // Rounded down, so the ticks left over are never negative.
    const auto secs = std::chrono::floor<std::chrono::seconds>(at.time_since_epoch());
    const std::time_t t = static_cast<std::time_t>(secs.count());
    std::tm local{};
    localtime_r(&t, &local);
    return Fields{local.tm_year + 1900,
                  local.tm_mon + 1,
                  local.tm_mday,
                  local.tm_hour,
                  local.tm_min,
                  local.tm_sec,
                  (at.time_since_epoch() - secs).count()};
}

std::string DateTime::FormatRoundTrip(Instant at) {
    // The fields are computed from the offset as written, so that text and offset name the same instant:
    // the offset has whole minutes, while the early history of many zones has offsets in seconds (Berlin was
    // +00:53:28 until 1893).
    int offset = LocalOffsetSeconds(at) / 60 * 60;
    // Shifting the instant and reading it as UTC gives the local fields. Berlin's 3208 seconds
    // become 53 · 60 = 3180, written +00:53.
    Fields f = UtcFields(at + std::chrono::seconds(offset));
    if (f.year < 0 || f.year > 9999) {
        // Only near the ends of the four-digit years; UTC keeps them in range.
        offset = 0;
        // For example, 23:30 UTC on the last day of 9999 at +01:00 would fall in year 10000.
        f = UtcFields(at);
    }
    // The sign is written separately, since -1800 / 3600 is 0 and would lose it.
    const int absOffset = offset < 0 ? -offset : offset;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld%c%02d:%02d", f.year, f.month,
                  f.day, f.hour, f.minute, f.second, static_cast<long long>(f.ticksOfSecond),
                  offset < 0 ? '-' : '+', absOffset / 3600, (absOffset % 3600) / 60);
    return buffer;
}

}  // namespace engine

/*
 * Checks that date texts are read into instants and written back without losing any of the time.
 * Expected values are compared as Unix seconds or as exact text. Since texts without an offset are
 * read as local time and output uses the local offset, each test that depends on the zone sets it
 * with a guard first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/DateTime.h"
#include "tests/support/TestData.h"

using namespace engine;

namespace {

using testsupport::ZoneGuard;

// Rounds down rather than towards zero, so a fraction is dropped the same way before and after
// 1970.
std::int64_t UnixSeconds(Instant i) {
    return std::chrono::floor<std::chrono::seconds>(i.time_since_epoch()).count();
}

}  // namespace

TEST(DateTimeParse, AcceptsIsoFormsAndConvertsOffsets) {
    ZoneGuard zone("Asia/Taipei");  // UTC+8, no daylight saving
    struct Case {
        const char* text;
        std::int64_t seconds;
    } cases[] = {
        {"2026-12-23T04:50:14Z", 1798001414},
        {"2026-12-23T12:50:14+08:00", 1798001414},
        {"2026-12-22T23:50:14-05:00", 1798001414},
        {"2026-12-23T12:50:14+0800", 1798001414},
        {"2026-12-23T12:50:14", 1798001414},  // no zone: local time
        {"2026-12-23 12:50:14", 1798001414},
        {"2026-12-23T12:50", 1798001400},
        {"2026-12-23", 1797955200},
        {"  2026-12-23T04:50:14.1234567Z ", 1798001414},
    };
    // In UTC+8 the local time 12:50:14 is 04:50:14Z. A date alone means local midnight, 46214 s
    // earlier, and a missing seconds field counts as 0.
    for (const Case& c : cases) {
        const auto parsed = DateTime::Parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(UnixSeconds(*parsed), c.seconds) << c.text;
    }
    // The remainder below one second is counted in steps of 100 ns, so all seven digits must
    // survive.
    EXPECT_EQ((DateTime::Parse("2026-12-23T04:50:14.1234567Z")->time_since_epoch() % std::chrono::seconds(1))
                  .count(),
              1234567);
}

TEST(DateTimeParse, RefusesGarbageAndImpossibleDates) {
    // Each text breaks one rule, among them month 13, 30 February, an offset of 25 hours, an
    // unknown zone letter, an hour without minutes and a decimal point without digits.
    for (const char* text : {"", "garbage", "2026-13-01", "2026-02-30T00:00:00Z", "2026-12-23T25:00:00",
                             "2026-12-23T10:00:00+25:00", "2026-12-23T10:00:00Q", "2026/12/23",
                             "2026-12-23T10", "2026-12-23T10:00:00.Z", "99999-01-01"}) {
        EXPECT_FALSE(DateTime::Parse(text)) << text;
    }
    EXPECT_TRUE(DateTime::Parse("2024-02-29T00:00:00Z")) << "leap day";
}

TEST(DateTimeFormat, RoundTripReadsBackToTheSameInstantAtTheEdgesOfTheZones) {
    struct Case {
        const char* zone;
        const char* text;
        const char* written;
    };
    for (const Case& c : {
             // Local mean time, +00:53:28: the minute offset gets clock fields to match.
             Case{"Europe/Berlin", "1800-01-01T00:00Z", "1800-01-01T00:53:00.0000000+00:53"},
             // Local time would be in the year 10000 or -1; UTC is written instead.
             Case{"Pacific/Kiritimati", "9999-12-31T20:00:00Z", "9999-12-31T20:00:00.0000000+00:00"},
             Case{"America/New_York", "0000-01-01T03:00:00Z", "0000-01-01T03:00:00.0000000+00:00"},
             Case{"UTC", "9999-12-31T23:59:59.9999999Z", "9999-12-31T23:59:59.9999999+00:00"},
         }) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.text);
        ZoneGuard zone(c.zone);
        const auto at = DateTime::Parse(c.text);
        ASSERT_TRUE(at);
        // Berlin shows why the seconds are dropped: 00:53:28 written with +00:53 would read back
        // 28 s late, while 00:53:00 gives the same instant.
        EXPECT_EQ(DateTime::FormatRoundTrip(*at), c.written);
        EXPECT_EQ(DateTime::Parse(DateTime::FormatRoundTrip(*at)), at);
    }
    // Instants the four-digit form cannot hold in UTC are refused.
    ZoneGuard zone("UTC");
    // Removing the offset gives 13:00 on the next day, in the year 10000. The line below it lands
    // at 10:00 on the day before year 0 begins.
    EXPECT_FALSE(DateTime::Parse("9999-12-31T23:00-14:00"));
    EXPECT_FALSE(DateTime::Parse("0000-01-01T00:00+14:00"));
}

TEST(DateTimeFormat, RoundTripHasSevenFractionDigitsAndTheLocalOffset) {
    // An offset with a half hour and a minus sign shows that the minutes follow the sign: 04:50:14
    // less 3:30 is 01:20:14.
    ZoneGuard zone("America/St_Johns");  // UTC-3:30 in winter
    const Instant at = *DateTime::Parse("2026-12-23T04:50:14.1234567Z");
    const std::string text = DateTime::FormatRoundTrip(at);
    EXPECT_EQ(text, "2026-12-23T01:20:14.1234567-03:30");
    EXPECT_EQ(DateTime::Parse(text), at);
}

/*
 * Checks a set of stateless-looking helpers for parsing, number and time formatting, masking,
 * random text and dates, mostly with tables of input and expected text. Many rows sit on a
 * boundary, such as a rounding tie, an empty input or the edge of the 32-bit range, so they define
 * the contract there. Random strings do depend on state: they draw from a generator shared by the
 * process, which one test reseeds.
 */
#include "game/framework/GameUtil.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/Random.h"

namespace game {
namespace {

// The whole text has to match: surrounding blanks are not trimmed, and "11" does not count as "1".
TEST(GameUtil, ToBoolAcceptsOnlyTrueInAnyCaseAndOne) {
    for (const char* text : {"true", "TRUE", "True", "tRuE", "1"})
        EXPECT_TRUE(GameUtil::ToBool(text)) << text;
    for (const char* text : {"", "yes", "0", "2", "false", " true", "true ", "11", "on"}) {
        EXPECT_FALSE(GameUtil::ToBool(text)) << text;
    }
}

// Rounding comes before grouping and before trailing zeros are dropped. So 999999.995 first
// becomes 1000000.00, then gets its separators and loses the decimals, giving "1,000,000". Ties
// are judged on the decimal digits and not on the binary value, which is why 2.675 goes up.
TEST(GameUtil, FormatDoubleGroupsDigitsAndKeepsAtMostTwoDecimals) {
    struct Case {
        double number;
        const char* text;
    };
    for (const Case& c : {
             Case{1234567, "1,234,567"},
             Case{12.5, "12.5"},
             Case{7.0, "7"},
             Case{-5, "-5"},
             Case{0, "0"},
             Case{123, "123"},
             Case{1234, "1,234"},
             Case{-1234.5, "-1,234.5"},
             Case{12.30, "12.3"},
             Case{1.234, "1.23"},
             Case{1.235, "1.24"},    // half away from zero on the decimal digits the player sees
             Case{2.675, "2.68"},    // binary value is 2.67499999...
             Case{-2.675, "-2.68"},  // away from zero on the negative side too
             Case{0.125, "0.13"},
             Case{0.005, "0.01"},
             Case{0.999, "1"},
             Case{999.999, "1,000"},
             Case{999999.995, "1,000,000"},
             Case{0.1 + 0.2, "0.3"},
             Case{0.004, "0"},
             Case{-0.001, "0"},  // a rounded zero carries no sign
             Case{-0.0, "0"},
             Case{1e15, "1,000,000,000,000,000"},
             Case{5000000000.0, "5,000,000,000"},
             Case{std::numeric_limits<double>::quiet_NaN(), "NaN"},
             Case{std::numeric_limits<double>::infinity(), "Infinity"},
         }) {
        EXPECT_EQ(GameUtil::FormatDouble(c.number), c.text) << c.number;
    }
}

// Zero gets no sign at all, and negative numbers keep the minus they already have.
TEST(GameUtil, FormatSignAddsPlusOnlyAboveZero) {
    EXPECT_EQ(GameUtil::FormatSign(0), "0");
    EXPECT_EQ(GameUtil::FormatSign(2.5), "+2.5");
    EXPECT_EQ(GameUtil::FormatSign(1000), "+1,000");
    EXPECT_EQ(GameUtil::FormatSign(-3), "-3");
    EXPECT_EQ(GameUtil::FormatSign(-0.5), "-0.5");
}

// The revealed tail is filled with zeros on the left up to the requested length, then stars fill
// the result up to seven characters. For "12" with 3 the tail is "012" and four stars go before
// it. A tail of seven or more gets no stars, and zero or less reveals nothing.
TEST(GameUtil, MaskStringRevealsTheTailPaddedToSevenCharacters) {
    struct Case {
        const char* text;
        int reveal;
        const char* masked;
    };
    for (const Case& c : {
             Case{"12", 3, "****012"}, Case{"abc", 3, "****abc"}, Case{"13812341234", 3, "****234"},
             Case{"", 3, "****000"}, Case{"123456789", 7, "3456789"}, Case{"12", 8, "00000012"},
             Case{"123456789", 9, "123456789"}, Case{"abc", 0, "*******"}, Case{"abc", -1, "*******"},
             Case{"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", 2,
                  "*****\xE6\x96\x87\xE5\xAD\x97"},  // whole characters
         }) {
        EXPECT_EQ(GameUtil::MaskString(c.text, c.reveal), c.masked) << c.text << " " << c.reveal;
    }
}

// Zero days, hours and minutes are left out but the seconds stay, so one day gives "1d 00", and
// 3600 and 60 both give "01:00". Below one minute the number is unpadded and, in the short form,
// followed by "s". In the full form each unit takes its plural from 2 upwards, so zero reads "0
// second".
TEST(GameUtil, ConvertToHMSSkipsZeroPartsInBothForms) {
    struct Case {
        int seconds;
        bool full;
        const char* text;
    };
    constexpr int DAY = 86400;
    for (const Case& c : {
             Case{5, false, "5s"},
             Case{0, false, "0s"},
             Case{65, false, "01:05"},
             Case{3661, false, "01:01:01"},
             Case{DAY, false, "1d 00"},
             Case{DAY + 3661, false, "1d 01:01:01"},
             Case{3600, false, "01:00"},
             Case{60, false, "01:00"},
             Case{2 * DAY + 5, false, "2d 05"},
             Case{1, true, "1 second"},
             Case{0, true, "0 second"},
             Case{2, true, "2 seconds"},
             Case{61, true, "01 minute 01 second"},
             Case{122, true, "02 minutes 02 seconds"},
             Case{7200 + 122, true, "02 hours 02 minutes 02 seconds"},
             Case{DAY + 3661, true, "1 day 01 hour 01 minute 01 second"},
             Case{2 * DAY, true, "2 days 00 second"},
             Case{3600, true, "01 hour 00 second"},
         }) {
        EXPECT_EQ(GameUtil::ConvertToHMS(c.seconds, c.full), c.text)
            << c.seconds << (c.full ? " full" : " short");
    }
}

// Goes from a long result to a short one with a random string in between: text left over from
// either earlier call would show up around "5s".
TEST(GameUtil, ConvertToHMSStartsEachCallWithAnEmptyBuilder) {
    EXPECT_EQ(GameUtil::ConvertToHMS(3661, true), "01 hour 01 minute 01 second");
    EXPECT_EQ(GameUtil::RandomString(4).size(), 4u);
    EXPECT_EQ(GameUtil::ConvertToHMS(5, false), "5s");
}

// 24855 days are 2,147,472,000 seconds and just fit into 32 bits; one more day would be
// 2,147,558,400, above the maximum of 2,147,483,647, so the result stops at the limit. The
// negative side does the same at the minimum.
TEST(GameUtil, ConvertDayToSecondsClampsInsteadOfWrapping) {
    EXPECT_EQ(GameUtil::ConvertDayToSeconds(0), 0);
    EXPECT_EQ(GameUtil::ConvertDayToSeconds(1), 86400);
    EXPECT_EQ(GameUtil::ConvertDayToSeconds(-2), -172800);
    EXPECT_EQ(GameUtil::ConvertDayToSeconds(24855), 2147472000);
    EXPECT_EQ(GameUtil::ConvertDayToSeconds(24856), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(GameUtil::ConvertDayToSeconds(-24856), std::numeric_limits<std::int32_t>::min());
}

TEST(GameUtil, RandomStringDrawsEveryLetterAndDigitFromTheSharedGenerator) {
    EXPECT_EQ(GameUtil::RandomString(0), "");
    EXPECT_EQ(GameUtil::RandomString(-3), "");

    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string id = GameUtil::RandomString(16);
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of(alphabet), std::string::npos) << id;

    // Every one of the 62 characters turns up, and nothing else (catches an off-by-one index range).
    const std::string many = GameUtil::RandomString(62 * 200);
    EXPECT_EQ(std::set<char>(many.begin(), many.end()), std::set<char>(alphabet.begin(), alphabet.end()));

    // Equal seeds must give equal strings, which shows that the draws come from the shared
    // generator. The seed stays in force for whatever draws from it afterwards.
    engine::Random::Shared().Seed(1234);
    const std::string first = GameUtil::RandomString(16);
    engine::Random::Shared().Seed(1234);
    EXPECT_EQ(GameUtil::RandomString(16), first);
}

// A number written as 5.0 counts as whole, empty rows are kept, and both ends of the 32-bit range
// are accepted. An empty outer array is a valid result without rows, not an error.
TEST(GameUtil, ConvertJSONTo2DIntArrayReadsRowsInOrder) {
    const auto rows = GameUtil::ConvertJSONTo2DIntArray("[[1,2,3],[],[-4, 5.0],[2147483647,-2147483648]]");
    ASSERT_TRUE(rows) << rows.error().message;
    const std::vector<std::vector<std::int32_t>> expected = {
        {1, 2, 3}, {}, {-4, 5}, {2147483647, -2147483648}};
    EXPECT_EQ(*rows, expected);

    const auto none = GameUtil::ConvertJSONTo2DIntArray("[]");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

// Errors inside the array name the place as [row][column], counted from zero: in [[1,"2"]] the
// text sits at [0][1]. The last case is one above the 32-bit maximum.
TEST(GameUtil, ConvertJSONTo2DIntArrayRejectsWhatIsNotANestedArrayOfWholeNumbers) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : {
             Case{"", "not valid JSON"},
             Case{"[[1,2]", "not valid JSON"},
             Case{"{}", "expected an array, got object"},
             Case{"[1]", "[0]: expected an array, got number"},
             Case{"[[1],null]", "[1]: expected an array, got null"},
             Case{"[[1,\"2\"]]", "[0][1]: expected a number, got string"},
             Case{"[[1.5]]", "[0][0]: expected a whole number"},
             Case{"[[2147483648]]", "[0][0]: number out of range"},
         }) {
        SCOPED_TRACE(c.text);
        const auto rows = GameUtil::ConvertJSONTo2DIntArray(c.text);
        // Stops the test if the input was accepted, because there would be no error to read in the
        // next line.
        ASSERT_FALSE(rows);
        // Looks for the expected text anywhere in the message, so wording around it may change
        // freely.
        EXPECT_NE(rows.error().message.find(c.expected), std::string::npos) << rows.error().message;
    }
}

// Builds a calendar time from ordinary numbers; std::tm counts years from 1900 and months from 0.
std::tm Time(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm may rewrite all fields of its argument, so it works on a copy and just the weekday is
    // taken over. It reads the fields as UTC, which keeps the result independent of the machine's
    // time zone.
    std::tm copy = t;
    timegm(&copy);  // fills in the weekday
    t.tm_wday = copy.tm_wday;
    return t;
}

// Hour 0 and hour 12 both print as 12, with AM and PM telling them apart, and 15 prints as 3 PM.
TEST(GameUtil, DateTimeFormatUsesTwelveHourClockWithoutLeadingZero) {
    EXPECT_EQ(GameUtil::DATETIME_STRING_FORMAT, "dd MMMM yyyy h:mm tt");
    struct Case {
        std::tm time;
        const char* text;
    };
    for (const Case& c : {
             Case{Time(2024, 3, 5, 15, 7), "05 March 2024 3:07 PM"},
             Case{Time(2024, 1, 1, 9, 30), "01 January 2024 9:30 AM"},
             Case{Time(2023, 12, 31, 0, 5), "31 December 2023 12:05 AM"},
             Case{Time(2023, 9, 10, 12, 0), "10 September 2023 12:00 PM"},
         }) {
        EXPECT_EQ(GameUtil::FormatDateTime(c.time), c.text);
    }
    // Case matters in a pattern: MM is the month and mm the minute, HH runs on 24 hours and hh on
    // 12.
    EXPECT_EQ(GameUtil::FormatDateTime(Time(2024, 3, 5, 15, 7, 9), "yyyy-MM-dd HH:mm:ss"),
              "2024-03-05 15:07:09");
    // The number of repeated letters picks the form: ddd is the short weekday, d the day without a
    // leading zero, and a single t the first letter of AM or PM.
    EXPECT_EQ(GameUtil::FormatDateTime(Time(2024, 3, 5, 15, 7), "ddd d MMM yy, hh t"), "Tue 5 Mar 24, 03 P");

    std::tm broken = Time(2024, 3, 5, 15, 7);
    broken.tm_mon = 12;  // out of range must not read past the month names
    // The brackets make it visible that the month name came out empty.
    EXPECT_EQ(GameUtil::FormatDateTime(broken, "[MMMM]"), "[]");
}

// The reference time is cut to whole seconds, so it may lie almost a second behind the real clock.
// The two-second margin covers that and the time between the calls.
TEST(GameUtil, CurrentUnixTimeCountsSecondsSince1970Utc) {
    const double before = static_cast<double>(std::time(nullptr));
    const double now = GameUtil::CurrentUnixTime();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 2.0);
}

}  // namespace
}  // namespace game

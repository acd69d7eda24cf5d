#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/DateTime.h"
#include "engine/Result.h"

namespace engine {
class Resources;
}

namespace game {

/// The daily gift: once per calendar day a gift of gold, growing with each day in a row it is taken up to a
/// cap, back to the first day's after a day missed. Its numbers are edit-time data, daily_gift.json:
///
///     {"first_day_gold": 500, "gold_per_day_in_a_row": 250, "days_in_a_row_cap": 7}
class DailyGift {
  public:
    static constexpr std::string_view DATA_PATH = "daily_gift.json";

    std::int64_t firstDayGold = 500;
    std::int64_t goldPerDayInARow = 250;
    std::int32_t daysInARowCap = 7;

    /// Reads the numbers; on failure the message names the file and the problem, and `out` stays as it was.
    static engine::Status Load(const engine::Resources& resources, DailyGift& out);
    static engine::Status Parse(std::string_view text, std::string_view fileName, DailyGift& out);

    /// The calendar day of an instant on the device ("yyyy-MM-dd", local time).
    static std::string DayOf(engine::Instant at);
    /// Whether a gift is due `today`, the last having been taken on `lastDay` ("" for never): a later day
    /// only, so a clock turned back gains nothing.
    static bool IsDue(std::string_view lastDay, std::string_view today);
    /// The days in a row `today` makes: one more than `streak` when the last gift was yesterday (up to the
    /// cap), else 1.
    std::int32_t StreakOn(std::string_view lastDay, std::int32_t streak, std::string_view today) const;
    /// The gold of the gift on the `streak`-th day in a row.
    std::int64_t GoldFor(std::int32_t streak) const;
};

}  // namespace game

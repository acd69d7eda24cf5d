/*
 * Works out whether a gift is due, how long the run of days is and what it pays, from day texts
 * and numbers read from JSON. It stores nothing about the player: the caller passes the last gift
 * day and streak, and must ask StreakOn before overwriting that day with today's.
 */
#include "game/profile/DailyGift.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/Resources.h"
#include "game/framework/JsonDataFile.h"

namespace game {

namespace {

using nlohmann::json;

// "yyyy-MM-dd" as days since 1970-01-01, or nothing for any other text.
std::optional<std::chrono::sys_days> ReadDay(std::string_view text) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (text.size() != 10 || std::sscanf(std::string(text).c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3)
        return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    // "2023-02-29" scans as three numbers but is no calendar date, and is refused here.
    if (!day.ok()) return std::nullopt;
    return std::chrono::sys_days{day};
}

std::int64_t ReadWhole(const json& doc, const char* key, std::int64_t minimum, std::int64_t maximum) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_integer() || it->get<std::int64_t>() < minimum ||
        it->get<std::int64_t>() > maximum)
        throw datafile::Problem{std::string("\"") + key + "\" must be a whole number from " +
                                std::to_string(minimum) + " to " + std::to_string(maximum)};
    return it->get<std::int64_t>();
}

}  // namespace

engine::Status DailyGift::Load(const engine::Resources& resources, DailyGift& out) {
    const auto text = resources.LoadText(std::string(DATA_PATH));
    if (!text) return text.error();
    return Parse(*text, resources.FullPath(std::string(DATA_PATH)), out);
}

engine::Status DailyGift::Parse(std::string_view text, std::string_view fileName, DailyGift& out) {
    DailyGift read;
    if (engine::Status s = datafile::Read(
            text, fileName,
            [&](const json& doc) {
                if (!doc.is_object()) throw datafile::Problem{"must hold a JSON object"};
                // Far below the gold's top, so no gift can overflow it.
                read.firstDayGold = ReadWhole(doc, "first_day_gold", 0, 1'000'000);
                read.goldPerDayInARow = ReadWhole(doc, "gold_per_day_in_a_row", 0, 1'000'000);
                // The minimum of 1 matters: StreakOn and GoldFor clamp between 1 and the cap, and
                // std::clamp needs its bounds in order.
                read.daysInARowCap = static_cast<std::int32_t>(ReadWhole(doc, "days_in_a_row_cap", 1, 365));
            });
        !s)
        return s;
    // Copied only once all three numbers have passed, so a bad last one cannot leave a
    // half-changed gift.
    out = read;
    return {};
}

std::string DailyGift::DayOf(engine::Instant at) {
    const engine::DateTime::Fields f = engine::DateTime::ToLocalFields(at);
    char text[16];
    // The zero padding is needed, since ReadDay takes only texts of ten characters.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", f.year, f.month, f.day);
    return text;
}

bool DailyGift::IsDue(std::string_view lastDay, std::string_view today) {
    const auto now = ReadDay(today);
    if (!now) return false;
    const auto last = ReadDay(lastDay);
    // An unreadable last day counts as never, while an unreadable today gave no gift above.
    return !last || *now > *last;
}

std::int32_t DailyGift::StreakOn(std::string_view lastDay, std::int32_t streak,
                                 std::string_view today) const {
    const auto now = ReadDay(today);
    const auto last = ReadDay(lastDay);
    // Day counts make month ends work: 2024-02-29 to 2024-03-01 is one day. With a cap of 7, a
    // streak of 7 stays 7.
    if (!now || !last || *now - *last != std::chrono::days{1}) return 1;
    return std::clamp(streak + 1, 1, daysInARowCap);
}

std::int64_t DailyGift::GoldFor(std::int32_t streak) const {
    const std::int32_t days = std::clamp(streak, 1, daysInARowCap);
    // With the default numbers day 3 pays 500 + 250 * 2 = 1000, and day 7 onwards 2000.
    return firstDayGold + goldPerDayInARow * (days - 1);
}

}  // namespace game

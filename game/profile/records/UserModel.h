#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/profile/records/Model.h"
#include "game/profile/records/StageBestModel.h"
#include "game/profile/records/UserEquipModel.h"
#include "game/profile/records/UserIdentityModel.h"

namespace game {

/// The player's profile: stored locally under "user" and exchanged with the backend at "/api/v1/me".
/// `id` stays 0 until a server copy is adopted.
struct UserModel : Model {
    /// The range of gold on every side: the largest whole number a JSON peer holds exactly (2^53 - 1).
    static constexpr std::int64_t MAX_GOLD = 9'007'199'254'740'991;
    /// The highest stage either counter can reach: far beyond any player.
    static constexpr std::int32_t MAX_STAGE = 999'999;

    std::string name;  // the backend's, travels untouched
    std::int64_t gold = 0;
    std::int32_t unlocked_stage = 0;          // 0-based furthest playable Normal stage
    std::int32_t unlocked_extreme_stage = 0;  // the same for Extreme
    std::string save_id;                      // line of saves; empty until the first local save
    std::string updated_at;                   // round-trip local time of the last local save
    std::vector<UserIdentityModel> user_identities;
    std::vector<UserEquipModel> user_equips;
    /// Best scores of the completed stages, one entry per mode and stage. Absent from older profiles and
    /// servers, where it reads as none.
    std::vector<StageBestModel> stage_bests;
    std::string gift_day;          // calendar day ("yyyy-MM-dd") the last daily gift was taken; "" for never
    std::int32_t gift_streak = 0;  // days in a row of that gift

    bool operator==(const UserModel&) const = default;
};

}  // namespace game

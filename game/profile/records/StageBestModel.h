#pragma once

#include <cstdint>
#include <vector>

namespace game {

/// The best score a player has made on one stage of one mode, kept once the stage is completed.
struct StageBestModel {
    std::int32_t mode = 0;   // GameMode: 0 Normal, 1 Extreme
    std::int32_t stage = 0;  // 0-based
    std::int64_t score = 0;

    bool operator==(const StageBestModel&) const = default;
};

/// Keeps `candidate` in `bests` (one entry per mode and stage) when it beats the entry of its stage or there
/// is none; returns whether it did. Best scores only grow, so two copies of a profile merge by this without
/// losing either's.
inline bool KeepBest(std::vector<StageBestModel>& bests, const StageBestModel& candidate) {
    for (StageBestModel& best : bests) {
        if (best.mode != candidate.mode || best.stage != candidate.stage) continue;
        if (candidate.score <= best.score) return false;
        best.score = candidate.score;
        return true;
    }
    bests.push_back(candidate);
    return true;
}

}  // namespace game

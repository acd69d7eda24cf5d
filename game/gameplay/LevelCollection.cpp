#include "game/gameplay/LevelCollection.h"

#include <algorithm>

#include "engine/Log.h"
#include "game/gameplay/ScoreCalculationHelper.h"

namespace game {

void LevelCollection::Init() {
    levelSOs.clear();
    for (const LevelSOLink& link : levelSOLinks_)
        for (int i = 0; i < link.NumberOfLevelsLinked; ++i)
            levelSOs.push_back(link.levelSO);
    linkedCount_ = levelSOs.size();
}

void LevelCollection::AddHighLevels() {
    if (levelSOInfinityLoop.empty()) {
        // Edit-time data error; a modulo by zero would crash instead.
        engine::Log::Error("Level infinity loop is empty, unable to add a level");
        return;
    }
    // With 5 entries and a loop of 3, the new entry 5 takes loop item 2.
    levelSOs.push_back(levelSOInfinityLoop[levelSOs.size() % levelSOInfinityLoop.size()]);
}

void LevelCollection::PrepareStage(int stage) {
    stage = std::min(stage, MAX_STAGE);
    // Signed, so a negative stage compares as smaller than the table and returns early.
    const auto built = static_cast<long long>(levelSOs.size());
    if (built > stage) return;
    if (levelSOInfinityLoop.empty()) {
        // Nothing can be appended; report the data error once rather than once per missing stage.
        if (stage > built) AddHighLevels();
        return;
    }
    for (long long i = built; i < stage; ++i)
        AddHighLevels();
}

const LevelSO* LevelCollection::GetCurrentLevelSO(int currentLevel) const {
    if (levelSOs.empty()) return nullptr;
    if (currentLevel < 0) return levelSOs.front().get();
    const auto stage = static_cast<std::size_t>(currentLevel);
    if (stage < linkedCount_) return levelSOs[stage].get();
    // Growing the table to s entries leaves stage s on entry s - 1, so that is the level it plays, even
    // once the table has grown further for a later stage.
    const std::size_t entry = stage == 0 ? 0 : stage - 1;
    if (entry < levelSOs.size()) return levelSOs[entry].get();
    if (levelSOInfinityLoop.empty()) return levelSOs.back().get();
    // Not grown that far: the loop entry the growth would put there (entries past the links are loop
    // entry index mod L).
    return levelSOInfinityLoop[entry % levelSOInfinityLoop.size()].get();
}

int LevelCollection::Stars(GameMode mode, int stage, std::int64_t score) const {
    const LevelSO* level = GetCurrentLevelSO(stage);
    if (level == nullptr) return 0;
    const double chain = static_cast<double>(std::max(level->comboSequenceSize, 1)) *
                         ScoreCalculationHelper::GetEatScore(mode, stage);
    const auto s = static_cast<double>(score);
    if (s >= chain * starThresholds.three) return 3;
    if (s >= chain * starThresholds.two) return 2;
    return 1;
}

float LevelCollection::CurrentLevelDropRate(int currentLevel) const {
    // Stage 0 falls at 5, stage 50 at 7.5, and from stage 100 on the upper limit of 10 holds.
    return std::clamp(static_cast<float>(currentLevel) / 20.0f + 5.0f, 2.5f, 10.0f);
}

}  // namespace game

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/gameplay/GameMode.h"
#include "game/gameplay/LevelSO.h"
#include "game/gameplay/LevelSOLink.h"
#include "game/profile/records/UserModel.h"

namespace game {

/// The stage table: one level per stage, built from runs of linked levels and extended without end from a
/// loop list. The table only grows during a run.
class LevelCollection {
  public:
    /// The highest stage the table is grown to: far beyond any player, and a bound on what a corrupt profile
    /// or a wrong server answer can make it allocate.
    static constexpr int MAX_STAGE = UserModel::MAX_STAGE;

    /// The built table; entry n is the level of stage n.
    std::vector<std::shared_ptr<const LevelSO>> levelSOs;
    /// Levels cycled through for stages beyond the linked ones.
    std::vector<std::shared_ptr<const LevelSO>> levelSOInfinityLoop;

    /// Edit-time runs of linked levels, in stage order.
    const std::vector<LevelSOLink>& levelSOLinks() const { return levelSOLinks_; }
    void SetLevelSOLinks(std::vector<LevelSOLink> links) { levelSOLinks_ = std::move(links); }

    /// Rebuilds the table from the links (a link with a count of 0 or less adds nothing).
    void Init();
    /// Appends loop entry (table length mod loop length), so entry c is always loop entry c mod L.
    /// With an empty loop list nothing is appended and an error is logged.
    void AddHighLevels();
    /// Grows the table to exactly `stage` entries when it is shorter, so stage s beyond the linked ones plays
    /// loop entry (s - 1) mod L whether it is reached in turn, chosen directly or started on after a
    /// relaunch. With an empty loop list the table stays as it is and the error is logged once.
    void PrepareStage(int stage);
    /// The level of a stage, the same however long the table has grown: a linked stage plays its entry, a
    /// stage s at or beyond the linked ones what entry s - 1 holds when the table is grown one stage at a
    /// time (the last linked level for the first stage after them, then loop entry (s - 1) mod L), read
    /// from the loop list where the table is not grown that far. With an empty loop list such a stage plays
    /// the table's last entry. nullptr only for an empty table.
    const LevelSO* GetCurrentLevelSO(int currentLevel) const;
    /// Falling speed in units per second: stage / 20 + 5, clamped to 2.5 … 10.
    float CurrentLevelDropRate(int currentLevel) const;

    /// The scores of two and three stars, as multiples of what eating a stage's combo alone pays there
    /// (edit-time data).
    struct StarThresholds {
        float two = 1.5f;
        float three = 2.0f;
    };
    StarThresholds starThresholds;
    /// Stars a completed stage earns with `score`: 1, then 2 and 3 from the thresholds (near misses make the
    /// difference). 0 only when the stage has no level.
    int Stars(GameMode mode, int stage, std::int64_t score) const;

  private:
    std::vector<LevelSOLink> levelSOLinks_;
    /// Entries Init built from the links; the loop's entries come after them.
    std::size_t linkedCount_ = 0;
};

}  // namespace game

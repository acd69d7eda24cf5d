#pragma once

#include <cstdint>

namespace game {

/// The numbers of the round in progress.
struct PlayerStateSO {
    /// Points earned this round; paid out as gold at level complete.
    int score = 0;
    /// Index in foodSequence of the next food to eat, i.e. the number eaten correctly so far.
    int currentSequence = 0;
    /// The food that made the character sick, so the game-over card can show it; -1 while none did.
    std::int64_t wrongFoodId = -1;

    void ResetState() {
        score = 0;
        currentSequence = 0;
        wrongFoodId = -1;
    }
};

}  // namespace game

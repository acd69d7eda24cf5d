#pragma once

#include "engine/Component.h"

namespace game {

class GameStateSO;
class LevelCollection;

/// Extends the stage table so the stage about to be played has a level. Bind PrepareStage to a channel that
/// fires after currentStage is set and before the round's stage data is built.
class LevelManager : public engine::Component {
  public:
    LevelManager(GameStateSO& gameState, LevelCollection& levels)
        : gameStateSO(&gameState), levelCollection(&levels) {}

    GameStateSO* gameStateSO;
    LevelCollection* levelCollection;

    /// Grows the table to exactly currentStage entries when it is shorter, so stage s beyond the linked ones
    /// plays loop entry (s - 1) mod L whether it is reached in turn or chosen directly.
    void PrepareStage();
};

}  // namespace game

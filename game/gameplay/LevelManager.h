#pragma once

#include "engine/Component.h"

namespace game {

class GameStateSO;
class LevelCollection;

/// Extends the stage table so the stage about to be played has a level. Bind PrepareStage to a channel that
/// fires after currentStage is set and before the round's stage data is built (GameStateSO::SelectStage does
/// the same for every later choice of stage).
class LevelManager : public engine::Component {
  public:
    LevelManager(GameStateSO& gameState, LevelCollection& levels)
        : gameStateSO(&gameState), levelCollection(&levels) {}

    GameStateSO* gameStateSO;
    LevelCollection* levelCollection;

    /// LevelCollection::PrepareStage for currentStage.
    void PrepareStage();
};

}  // namespace game

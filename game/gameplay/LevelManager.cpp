/*
 * Passes the shared state's current stage to the level table, which grows if needed.
 */
#include "game/gameplay/LevelManager.h"

#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"

namespace game {

void LevelManager::PrepareStage() {
    levelCollection->PrepareStage(gameStateSO->currentStage);
}

}  // namespace game

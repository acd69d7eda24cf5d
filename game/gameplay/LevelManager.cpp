#include "game/gameplay/LevelManager.h"

#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"

namespace game {

void LevelManager::PrepareStage() {
    const auto built = static_cast<long long>(levelCollection->levelSOs.size());
    const long long stage = gameStateSO->currentStage;
    if (built > stage) return;
    if (levelCollection->levelSOInfinityLoop.empty()) {
        // Nothing can be appended; report the data error once rather than once per missing stage.
        if (stage > built) levelCollection->AddHighLevels();
        return;
    }
    for (long long i = built; i < stage; ++i)
        levelCollection->AddHighLevels();
}

}  // namespace game

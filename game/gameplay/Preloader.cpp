#include "game/gameplay/Preloader.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/EquipCollection.h"
#include "game/framework/FoodCollection.h"
#include "game/framework/GameEvent.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

namespace {

// True when the reference is wired; otherwise says which one is missing, so the step can be skipped.
template <typename T>
bool Wired(T* field, const char* name) {
    if (field != nullptr) return true;
    engine::Log::Error(std::string("Preloader has no ") + name + "; that start-up step is skipped");
    return false;
}

}  // namespace

void Preloader::Start() {
    if (Wired(gameStateSO, "gameStateSO")) gameStateSO->ResetState();
    if (Wired(dynamicPoolSO, "dynamicPoolSO")) dynamicPoolSO->ResetState();
    if (Wired(foodCollection, "foodCollection")) foodCollection->Init();
    if (Wired(equipCollection, "equipCollection")) equipCollection->Init();
    if (Wired(levelCollection, "levelCollection")) levelCollection->Init();
    // After the collections: the profile indexes its equipment by the catalogue.
    if (Wired(playerPrefSO, "playerPrefSO")) playerPrefSO->ResetState();

    if (gameStateSO != nullptr && playerPrefSO != nullptr) {
        gameStateSO->currentGameMode = GameMode::Normal;
        gameStateSO->currentStage = playerPrefSO->userModel().unlocked_stage;
        engine::Log::Debug("Starting on stage " + std::to_string(gameStateSO->currentStage) + " (Normal)");
    }

    if (Wired(loadingText, "loadingText")) loadingText->SetActive(false);

    // Every responder of the first has run before the first responder of the second opens a menu.
    if (Wired(initManagerEvent, "initManagerEvent")) initManagerEvent->Raise();
    if (Wired(prepareSceneEvent, "prepareSceneEvent")) prepareSceneEvent->Raise();

    PreloadData(true);
}

void Preloader::PreloadData(bool /*isBackground*/) {
    engine::Log::Debug("Preload skipped: no backend client yet");
}

}  // namespace game

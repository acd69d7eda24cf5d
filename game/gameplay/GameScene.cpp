#include "game/gameplay/GameScene.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/GameEvent.h"
#include "game/framework/ParticleSystemVector3GameEvent.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringVariable.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/PlayerStateSO.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void GameScene::Open(StringVariable& id) {
    openMenuEvent.Raise(NullableString(id.Value));
}

void GameScene::Close(StringVariable& id) {
    closeMenuEvent.Raise(NullableString(id.Value));
}

void GameScene::GamePending() {
    gameStateSO.currentGameState = GameState::Pending;
    playerStateSO.ResetState();
    Close(levelMenuID);
    Close(inGameUiID);
    Open(startMenuID);
}

void GameScene::GameStart() {
    gameStateSO.currentGameState = GameState::InGame;
    playerStateSO.ResetState();
    if (random)
        gameStateSO.InitStageData(*random);
    else
        gameStateSO.InitStageData();
    gameStateSO.canRevive = true;
    // Whichever screen the round was chosen from (the start menu, level select) leaves the field.
    Close(startMenuID);
    Close(levelMenuID);
    SetInGame();
}

void GameScene::SetInGame() {
    // The tutorial opens last so it lies over the HUD; dismissing it starts the countdown.
    Open(inGameUiID);
    Open(tutorialMenuID);
}

void GameScene::RevivePlayer() {
    gameStateSO.currentGameState = GameState::InGame;
    gameStateSO.canRevive = false;
    Open(inGameUiID);
    startCountdownEvent.Raise();
}

void GameScene::LevelComplete() {
    gameStateSO.currentGameState = GameState::LevelComplete;
    playerPrefSO.EarnGold(playerStateSO.score);
    playerPrefSO.RecordStageBest(static_cast<std::int32_t>(gameStateSO.currentGameMode),
                                 gameStateSO.currentStage, playerStateSO.score);
    UserModel& user = playerPrefSO.userModel();

    playParticleEffectEvent.Raise(&winParticleEffect, WIN_PARTICLE_POSITION, nullptr);

    // A replayed earlier stage unlocks nothing, and each mode advances only its own counter, up to the
    // last stage there is.
    std::int32_t& unlocked =
        gameStateSO.currentGameMode == GameMode::Normal ? user.unlocked_stage : user.unlocked_extreme_stage;
    if (gameStateSO.currentStage == unlocked && unlocked < UserModel::MAX_STAGE) unlocked += 1;

    // Stored on the device before the server is asked, whatever the server answers.
    playerPrefSO.SaveUserInPlayerPref();
    networkSaveMeEvent.Raise(true);

    Close(tutorialMenuID);
    Close(inGameUiID);
    Open(levelCompleteMenuID);
}

void GameScene::GameOver() {
    gameStateSO.currentGameState = GameState::GameOver;
    Close(tutorialMenuID);
    Close(inGameUiID);
    if (!isActiveAndEnabled()) {
        engine::Log::Error("GameScene is inactive: the game-over menu cannot be scheduled");
        return;
    }
    StartRoutine(ShowGameOverMenu());
}

engine::Routine GameScene::ShowGameOverMenu() {
    co_await engine::WaitSeconds(GAME_OVER_MENU_DELAY);
    Open(gameOverMenuID);
}

}  // namespace game

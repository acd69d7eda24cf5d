#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class ParticleSystem;
class Random;
}  // namespace engine

namespace game {

class BoolGameEvent;
class GameEvent;
class GameStateSO;
class ParticleSystemVector3GameEvent;
class PlayerPrefSO;
class StringGameEvent;
class StringVariable;
struct PlayerStateSO;

/// What a GameScene works with, given when it is added.
struct GameSceneWiring {
    GameStateSO& gameStateSO;
    PlayerPrefSO& playerPrefSO;
    PlayerStateSO& playerStateSO;
    StringVariable& startMenuID;
    StringVariable& inGameUiID;
    StringVariable& tutorialMenuID;
    StringVariable& gameOverMenuID;
    StringVariable& levelCompleteMenuID;
    StringVariable& levelMenuID;
    StringGameEvent& openMenuEvent;
    StringGameEvent& closeMenuEvent;
    BoolGameEvent& networkSaveMeEvent;
    GameEvent& startCountdownEvent;
    ParticleSystemVector3GameEvent& playParticleEffectEvent;
    engine::ParticleSystem& winParticleEffect;
    /// Draws the stage's combo sequence; the shared generator unless set.
    engine::Random* random = nullptr;
};

/// Moves the game through its rounds: owns every change of the game state, pays the round's score out as
/// gold, unlocks the next stage, saves the profile, and opens and closes the menus of each state. Driven only
/// by the channels its operations are bound to.
class GameScene : public engine::Component, public GameSceneWiring {
  public:
    using Wiring = GameSceneWiring;
    explicit GameScene(const Wiring& wiring) : Wiring(wiring) {}

    /// Seconds of game time between the game over and its menu.
    static constexpr float GAME_OVER_MENU_DELAY = 0.4f;
    /// Where the level-complete effect bursts, in scene units.
    static constexpr engine::Vector3 WIN_PARTICLE_POSITION{2.72f, -1.08f, 0.0f};

    /// Back to the start menu, the round's numbers cleared.
    void GamePending();
    /// A new round of the current stage: fresh numbers and sequence, one revive allowed, HUD and tutorial.
    void GameStart();
    /// The round goes on after a watched video: same sequence and score, the countdown again.
    void RevivePlayer();
    /// Pays out, unlocks, saves locally and in the background, and shows the level-complete menu.
    void LevelComplete();
    /// Closes the round's menus at once and opens the game-over menu a moment later.
    void GameOver();

  private:
    void SetInGame();
    engine::Routine ShowGameOverMenu();
    void Open(StringVariable& id);
    void Close(StringVariable& id);
};

}  // namespace game

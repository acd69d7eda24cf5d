#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "game/menus/Menu.h"

namespace engine {
class GameObject;
class Transform;
class UiText;
}  // namespace engine

namespace game {

class AudioSO;
class AudioSOGameEvent;
class DynamicPoolSO;
class FoodSequenceItem;
class GameEvent;
class StringVariable;
class GameStateSO;
class PlayerPrefSO;
class ScorePopUpText;
struct PlayerStateSO;

/// What the InGameUi works with (shared assets, channels and its widgets), given when it is added.
struct InGameUiWiring {
    PlayerStateSO& playerStateSO;
    GameStateSO& gameStateSO;
    DynamicPoolSO& dynamicPoolSO;
    GameEvent& levelCompleteEvent;
    AudioSO& countDownTimerAudioSO;
    AudioSO& countDownEndTimerAudioSO;
    GameEvent& startSpawnFoodEvent;
    AudioSOGameEvent& audioPlaySfxEvent;
    GameEvent& pauseGameEvent;
    StringVariable& pauseMenuID;
    FoodSequenceItem& foodSequenceItemTemplate;
    engine::Transform& foodSequenceItemHolder;
    engine::UiText& foodLeft;
    engine::UiText& scoreText;
    /// The stage's best score to beat, hidden while the stage has none.
    engine::UiText& bestText;
    const PlayerPrefSO& playerPrefSO;
    engine::GameObject& debugEndButton;
    engine::UiText& countdownNumberText;
    engine::GameObject& countdownText;
    /// The strip; its grid layout's cell width plus spacing is one step of the slide. Its parent is the
    /// strip's window: the cells shrink (down from sequenceCellMaxSize) so that the whole combo fits in it.
    engine::GameObject& sequenceHolder;
    /// The highlight behind the next food; it takes the cell size. Optional.
    engine::GameObject& nextCell;
    engine::UiText& gameModeText;
    engine::UiText& stageText;
    ScorePopUpText& scorePopUpTextTemplate;
};

/// The HUD over the play field: the combo strip that slides one cell left per food eaten, the foods left,
/// the score, mode and stage, the 3-2-1 countdown that starts the spawning, and the near-miss pop-ups.
class InGameUi : public Menu, public InGameUiWiring {
  public:
    using Wiring = InGameUiWiring;
    InGameUi(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    /// Seconds each countdown number stays up.
    static constexpr float COUNTDOWN_STEP_SECONDS = 0.5f;
    /// Pooled copies at most of each of the HUD's templates.
    static constexpr int POOL_LIMIT = 100;
    /// Pop-ups made up front, so the first near misses of a round allocate nothing.
    static constexpr int POP_UP_WARM_COUNT = 10;

    // The screen's own parts and settings, set by its builder.
    float sequenceCellMaxSize = 130.0f;
    float foodAwaySpeed = 3.0f;

    // Run time.
    std::vector<FoodSequenceItem*> foodSequenceItems;
    /// Strip positions are the strip's anchored position (canvas pixels, y down).
    engine::Vector3 sequenceHolderStartingPosition;
    engine::Vector3 sequenceHolderNewPosition;
    /// Seconds since the current slide began; 0 at rest.
    float t = 0.0f;

    void Init() override;
    /// Sizes the strip's cells for a combo of `count` foods: as large as they may be, all in view.
    void FitSequence(int count);
    void OpenMenu() override;
    using Menu::OpenMenu;

    /// Rebuilds the strip from the round's combo sequence.
    void InitFoodSequenceItems();
    /// Aims the strip at the next food to eat and refreshes the score and the foods left.
    void UpdateSequence();
    /// Writes the round's score on its label.
    void ShowScore();
    /// Places the strip at its target (false) or one slide step nearer (true).
    void UpdateSequenceHolderPosition(bool isTween);
    /// Shows 3, 2, 1 with a tick each, then starts the food spawning.
    void Countdown();
    /// Puts a round in play on hold: raises pauseGameEvent (the field clears, the countdown stops) and opens
    /// the pause menu. Nothing outside a round, or when the pause menu is already up.
    void Pause();
    /// The answer to pauseGameEvent: a countdown in progress stops, to start again on resume.
    void StopCountdown();
    /// The back key in a round pauses it.
    bool OnBackKey() override;
    /// Coming back to the game mid-round shows the pause menu, not falling food; so does turning the phone.
    void OnInterrupted() override { Pause(); }
    /// The HUD's pause button: what the back key does in a round.
    void OnPauseButtonClick() { Pause(); }
    void OnNearMiss(engine::Vector2 worldPosition, int score);
    /// "+N" over the mouth for a right food (its points are in the score already).
    void OnEatScore(engine::Vector2 worldPosition, int score);
    void OnDebugEndButtonClick();

  protected:
    void Awake() override;
    void Update(float deltaTime) override;

  private:
    engine::Routine DoCountdown();
    engine::Vector3 StripPosition() const;
    void SetStripPosition(engine::Vector3 position);
    void PlaySfx(AudioSO& sound);

    engine::RoutineHandle countdown_;
};

}  // namespace game

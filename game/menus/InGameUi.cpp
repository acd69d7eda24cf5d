/*
 * Drives the HUD of a round. Opening it fills the labels and rebuilds the combo strip from the
 * round's food sequence; from then on UpdateSequence sets a target for the strip and Update eases
 * the strip towards it frame by frame. Strip items and score pop-ups are borrowed from the shared
 * pool and handed back in bulk by template. The countdown is a routine whose stored handle lets a
 * pause stop it, and its last step raises the event that starts the food spawning.
 */
#include "game/menus/InGameUi.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameUtil.h"
#include "game/framework/StringVariable.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/PlayerStateSO.h"
#include "game/menus/FoodSequenceItem.h"
#include "game/menus/MenuText.h"
#include "game/menus/ScorePopUpText.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void InGameUi::Awake() {
    // A development aid only: no build shows it.
    debugEndButton.SetActive(false);
}

void InGameUi::Init() {
    Menu::Init();
    foodSequenceItemTemplate.gameObject().SetActive(false);
    foodSequenceItems.clear();
    // Later slides measure their x from this starting position, so it has to be read before
    // anything moves the strip.
    sequenceHolderStartingPosition = sequenceHolderNewPosition = StripPosition();
    // Takes every warm-up copy before returning any; a copy returned inside the loop could be
    // handed straight out again.
    for (int i = 0; i < POP_UP_WARM_COUNT; ++i)
        dynamicPoolSO.GetObjectFromPool(scorePopUpTextTemplate, &gameObject().transform(), POOL_LIMIT);
    dynamicPoolSO.ReturnAllObjectsToPool(scorePopUpTextTemplate);
}

void InGameUi::OpenMenu() {
    Menu::OpenMenu();
    MenuText::Show(
        gameModeText,
        MenuText::Localize(gameStateSO.currentGameMode == GameMode::Normal ? "Normal Mode" : "Extreme Mode"));
    // Stages count from 0 in the state and from 1 on the label, so stage 0 reads as 1.
    MenuText::Show(stageText, MenuText::Captioned("Stage", std::to_string(gameStateSO.currentStage + 1)));
    const StageBestModel* best = playerPrefSO.StageBest(
        static_cast<std::int32_t>(gameStateSO.currentGameMode), gameStateSO.currentStage);
    if (best) MenuText::Show(bestText, MenuText::Captioned("Best", GameUtil::FormatDouble(best->score)));
    bestText.gameObject().SetActive(best != nullptr);
    countdownText.SetActive(false);
    scoreText.gameObject().SetActive(false);
    // The order matters: this call fixes the cell size, UpdateSequence turns that size into a
    // target, and the next call jumps there without a slide.
    InitFoodSequenceItems();
    UpdateSequence();
    UpdateSequenceHolderPosition(false);
    dynamicPoolSO.ReturnAllObjectsToPool(scorePopUpTextTemplate);
}

void InGameUi::FitSequence(int count) {
    engine::UiGridLayout* grid = sequenceHolder.GetComponent<engine::UiGridLayout>();
    engine::GameObject* window = sequenceHolder.parent();
    if (!grid || !window) return;
    const float width = engine::UiRect::Of(*window).sizeDelta.x;
    const float gap = grid->spacing.x;
    float cell = sequenceCellMaxSize;
    // A row of n cells has n - 1 gaps, hence (width + gap) / n - gap. With width 600, gap 10 and 5
    // foods a cell is 610 / 5 - 10 = 112, and 5 * 112 + 4 * 10 fills the 600 exactly. With 3 foods
    // the result of about 193 is capped at the default maximum of 130. The lower bound keeps the
    // size positive for very long combos, and an empty combo skips the division.
    if (count > 0)
        cell = std::clamp((width + gap) / static_cast<float>(count) - gap, 1.0f, sequenceCellMaxSize);
    grid->cellSize = {cell, cell};
    // Smaller cells sit in the middle of the strip's height.
    const float inset = (sequenceCellMaxSize - cell) * 0.5f;
    engine::UiRect& strip = engine::UiRect::Of(sequenceHolder);
    strip.sizeDelta.y = cell;
    strip.anchoredPosition.y = inset;
    // Only y changes here; x stays as Init read it, because it is the origin of every slide.
    sequenceHolderStartingPosition.y = inset;
    engine::UiRect& highlight = engine::UiRect::Of(nextCell);
    highlight.sizeDelta = {cell, cell};
    highlight.anchoredPosition.y = inset;
}

void InGameUi::InitFoodSequenceItems() {
    FitSequence(static_cast<int>(gameStateSO.foodSequence().size()));
    // The list holds plain pointers to pooled items, so it is emptied together with their return.
    dynamicPoolSO.ReturnAllObjectsToPool(foodSequenceItemTemplate);
    foodSequenceItems.clear();
    for (const std::int64_t id : gameStateSO.foodSequence()) {
        FoodSequenceItem& item =
            dynamicPoolSO.GetObjectFromPool(foodSequenceItemTemplate, &foodSequenceItemHolder, POOL_LIMIT);
        item.Init(id);
        // Keeps the sibling order equal to the sequence order, whatever order the pool hands the
        // copies out in.
        item.gameObject().SetAsLastSibling();
        foodSequenceItems.push_back(&item);
    }
}

void InGameUi::UpdateSequence() {
    const int eaten = playerStateSO.currentSequence;
    // Without a grid layout the step stays 0 and the strip's target remains at its starting x.
    float step = 0.0f;
    if (const engine::UiGridLayout* grid = sequenceHolder.GetComponent<engine::UiGridLayout>())
        step = grid->cellSize.x + grid->spacing.x;
    const engine::Vector3 current = StripPosition();
    // Measured from the starting x, not the current one, so a call in mid-slide or a repeated call
    // still lands on a whole cell. With cells of 112, a gap of 10 and 3 foods eaten, the target is
    // 366 left of the start.
    sequenceHolderNewPosition = {sequenceHolderStartingPosition.x - step * static_cast<float>(eaten),
                                 current.y, current.z};
    ShowScore();
    const int total = static_cast<int>(gameStateSO.foodSequence().size());
    MenuText::Show(foodLeft, MenuText::Captioned("Left", std::to_string(total - eaten)));
}

void InGameUi::ShowScore() {
    MenuText::Show(scoreText, GameUtil::FormatDouble(playerStateSO.score));
}

void InGameUi::UpdateSequenceHolderPosition(bool isTween) {
    if (!isTween) {
        SetStripPosition(sequenceHolderNewPosition);
        return;
    }
    // The fraction applies to the distance still left and grows with t, so the slide speeds up and
    // then arrives. At speed 3 and 60 frames a second it covers 5% in the first frame, 10% of the
    // rest in the second, and reaches the target once t is a third of a second.
    const float k = std::clamp(t * foodAwaySpeed, 0.0f, 1.0f);
    const engine::Vector3 from = StripPosition();
    SetStripPosition({from.x + (sequenceHolderNewPosition.x - from.x) * k,
                      from.y + (sequenceHolderNewPosition.y - from.y) * k,
                      from.z + (sequenceHolderNewPosition.z - from.z) * k});
}

void InGameUi::Update(float deltaTime) {
    t += deltaTime;
    UpdateSequenceHolderPosition(true);
    const engine::Vector3 p = StripPosition();
    const float dx = p.x - sequenceHolderNewPosition.x;
    const float dy = p.y - sequenceHolderNewPosition.y;
    const float dz = p.z - sequenceHolderNewPosition.z;
    // Compares squared lengths, which spares a square root. At rest this resets t every frame, so
    // the next slide starts from zero instead of jumping.
    if (dx * dx + dy * dy + dz * dz < 0.00001f * 0.00001f) t = 0.0f;
}

void InGameUi::Countdown() {
    // Stops a countdown still running, so two never tick at once and raise the spawn event twice.
    StopCountdown();
    countdown_ = StartRoutine(DoCountdown());
}

void InGameUi::StopCountdown() {
    if (countdown_) StopRoutine(countdown_);
    countdown_ = {};
    countdownText.SetActive(false);
}

void InGameUi::Pause() {
    // The back key, the pause button and an interruption all arrive here, so these checks cover
    // all three.
    if (gameStateSO.currentGameState != GameState::InGame) return;
    if (!isActiveAndEnabled()) return;
    pauseGameEvent.Raise();
    OpenAnotherMenu(pauseMenuID);
}

bool InGameUi::OnBackKey() {
    // True even when Pause did nothing, so the menu manager never goes on to close the HUD.
    Pause();
    return true;
}

engine::Routine InGameUi::DoCountdown() {
    countdownText.SetActive(true);
    int countdownTime = 3;
    const float countdownSeconds = COUNTDOWN_STEP_SECONDS;
    while (countdownTime > 0) {
        MenuText::Show(countdownNumberText,
                       MenuText::Captioned("Starts in...", std::to_string(countdownTime)));
        PlaySfx(countDownTimerAudioSO);
        // Three numbers at half a second each delay the spawning by 1.5 seconds.
        co_await engine::WaitSeconds(countdownSeconds);
        --countdownTime;
    }
    PlaySfx(countDownEndTimerAudioSO);
    MenuText::Show(countdownNumberText, "");
    countdownText.SetActive(false);
    scoreText.gameObject().SetActive(true);
    // Cleared before the event goes out, so a listener that calls StopCountdown does not try to
    // stop the routine that is raising it.
    countdown_ = {};
    startSpawnFoodEvent.Raise();
}

void InGameUi::OnNearMiss(engine::Vector2 worldPosition, int score) {
    dynamicPoolSO.GetObjectFromPool(scorePopUpTextTemplate, &gameObject().transform(), POOL_LIMIT)
        .InitNearMiss(worldPosition, score);
    // The near miss's points are in the score already; the label shows them with the pop-up.
    ShowScore();
}

void InGameUi::OnEatScore(engine::Vector2 worldPosition, int score) {
    dynamicPoolSO.GetObjectFromPool(scorePopUpTextTemplate, &gameObject().transform(), POOL_LIMIT)
        .InitEat(worldPosition, score);
}

void InGameUi::OnDebugEndButtonClick() {
    levelCompleteEvent.Raise();
}

engine::Vector3 InGameUi::StripPosition() const {
    const engine::Vector2 p = engine::UiRect::Of(sequenceHolder).anchoredPosition;
    return {p.x, p.y, 0.0f};
}

void InGameUi::SetStripPosition(engine::Vector3 position) {
    engine::UiRect::Of(sequenceHolder).anchoredPosition = {position.x, position.y};
}

void InGameUi::PlaySfx(AudioSO& sound) {
    audioPlaySfxEvent.Raise(&sound);
}

}  // namespace game

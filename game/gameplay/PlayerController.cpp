/*
 * Runs the character during a round: it follows a dragged pointer, judges foods at the mouth
 * against the stage's sequence and raises the channels for score, sound, effects and the end of
 * play. Eat compares a food with the sequence entry at currentSequence; a match advances that
 * index until Win, a mismatch ends in Sick. NearMiss reads the same index without moving it. Score
 * and index are updated before the events that announce them, so listeners can read the new
 * values.
 */
#include "game/gameplay/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/animation/AnimationController.h"
#include "game/audio/AudioSO.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/framework/GameEvent.h"
#include "game/framework/ParticleSystemVector3GameEvent.h"
#include "game/framework/Vector2IntGameEvent.h"
#include "game/gameplay/Food.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/PlayerStateSO.h"
#include "game/gameplay/ScoreCalculationHelper.h"
#include "game/profile/PlayerEquipSlot.h"

namespace game {

void PlayerController::Start() {
    ComputeBounds();
    Init();
}

void PlayerController::OnDisable() {
    // A shake cut short must not leave the view off centre.
    if (shake_) mainCamera.position = shakeOrigin_;
    // Clearing the handle makes the next Sick take a fresh origin from the camera.
    shake_ = {};
}

// Keeps the whole body in a view centred on x = 0. With an orthographic size of 5, a 1080 × 1920
// screen and a body 2.24 wide, the half width is 2.8125 and the bounds are ±1.6925. A changed
// screen size takes effect only when this runs again.
void PlayerController::ComputeBounds() {
    const float halfScreen =
        0.5f * (2.0f * mainCamera.orthographicSize * mainCamera.pixelWidth / mainCamera.pixelHeight);
    const float halfBody = 0.5f * bodySpriteRenderer.bounds().size().x;
    minXBound = halfBody - halfScreen;
    maxXBound = halfScreen - halfBody;
}

void PlayerController::Init() {
    const float bottom = -mainCamera.orthographicSize;
    gameObject().transform().SetPosition({1.0f, bottom, 0.0f});
    animator.SetBool("IsAlive", true);
    // A new level starts with a clean face, whatever the last one left pending.
    animator.ResetTrigger("Eat");
    animator.ResetTrigger("CloseMouth");
    UpdatePlayerInfo();
}

void PlayerController::UpdatePlayerInfo() {
    for (PlayerEquipSlot* slot : playerEquipSlots)
        if (slot) slot->UpdateEquip();
}

void PlayerController::Update(float deltaTime) {
    // The countdown is clamped to exactly 0, so the last pass computes the sine of a full half
    // turn and brings the scale back to 1 before this exit takes over.
    if (popLeft_ <= 0.0f || !body) return;
    popLeft_ = std::max(0.0f, popLeft_ - deltaTime);
    // Up and back in one smooth swell.
    const float k = 1.0f + popAmount_ * std::sin(3.14159265f * (1.0f - popLeft_ / POP_SECONDS));
    body->transform().localScale = {k, k};
}

void PlayerController::GameStart() {
    animator.SetTrigger("OpenMouth");
}

// IsAlive goes first because the transition to Open requires it. Sequence index and score stay
// untouched, so play resumes at the food that was due.
void PlayerController::Revive() {
    animator.SetBool("IsAlive", true);
    GameStart();
}

// Drags relatively: the character moves by the pointer's shift and does not jump to it. With the
// pointer going from 2.0 to 2.3, a character at 0.5 moves to 0.8. A new interaction only records
// the starting points.
void PlayerController::OnMouseDownEvent(engine::Vector2 touchPosition, bool isNewInteraction,
                                        std::int32_t /*touchID*/) {
    if (gameStateSO.currentGameState != GameState::InGame) return;
    const engine::Vector2 p = mainCamera.ScreenToWorldPoint(touchPosition);
    engine::Transform& t = gameObject().transform();
    if (!isNewInteraction) {
        const float newX = engine::Clamp(p.x - mouseLastPosition.x + playerPosition.x, minXBound, maxXBound);
        const engine::Vector3 current = t.Position();
        t.SetPosition({newX, current.y, current.z});
    }
    // Both anchors are renewed on every event, with the position already clamped, so a pointer
    // that overshot the edge moves the character as soon as it turns back.
    mouseLastPosition = p;
    playerPosition = t.Position().XY();
}

void PlayerController::Eat(Food& food) {
    // Touching the mouth again on its way in (the character moved off and back) is the same bite.
    if (food.IsGulping()) return;
    // Read before the food is handed over, so the judgement below does not depend on its state
    // afterwards.
    const std::int64_t id = food.id();
    if (mouth != nullptr)
        food.Gulp(*mouth);
    else
        food.Despawn();

    const std::vector<std::int64_t>& sequence = gameStateSO.foodSequence();
    const int current = playerStateSO.currentSequence;
    // Once the sequence is complete the index equals its size; further foods are still swallowed
    // but neither score nor harm.
    if (current < 0 || current >= static_cast<int>(sequence.size())) return;
    if (id != sequence[static_cast<std::size_t>(current)]) {
        // Recorded before Sick, which raises gameOverEvent, so its listeners can tell which food
        // it was.
        playerStateSO.wrongFoodId = id;
        Sick();
        return;
    }

    PlaySfx(gainPointAudioSO);
    PlaySfx(EatSound(current));
    animator.SetTrigger("Eat");
    PlayParticles(eatFoodParticle);
    // The longer the chain, the bigger the gulp.
    popAmount_ = 0.06f + 0.015f * static_cast<float>(std::min(playerStateSO.currentSequence, 10));
    popLeft_ = POP_SECONDS;

    playerStateSO.currentSequence += 1;
    const int points =
        ScoreCalculationHelper::GetEatScore(gameStateSO.currentGameMode, gameStateSO.currentStage);
    playerStateSO.score += points;
    updateSequenceEvent.Raise();
    const engine::Transform& at = mouth != nullptr ? *mouth : gameObject().transform();
    eatScoreEvent.Raise(at.Position().XY(), points);

    if (playerStateSO.currentSequence >= static_cast<int>(sequence.size())) Win();
}

void PlayerController::NearMiss(Food& food) {
    // The end of an overlap also arrives for a food that has just been eaten or handed back at the end of
    // play; only a food still falling has passed by.
    if (!food.gameObject().activeInHierarchy() || food.IsGulping()) return;
    const std::vector<std::int64_t>& sequence = gameStateSO.foodSequence();
    const int current = playerStateSO.currentSequence;
    if (current < 0 || current >= static_cast<int>(sequence.size())) return;
    // Missing the food that is due earns nothing; only avoiding a wrong one counts.
    if (food.id() == sequence[static_cast<std::size_t>(current)]) return;

    food.NearMissTriggered();
    const int s =
        ScoreCalculationHelper::GetNearMissScore(gameStateSO.currentGameMode, gameStateSO.currentStage);
    playerStateSO.score += s;
    nearMissEvent.Raise(food.gameObject().transform().Position().XY(), s);
    PlaySfx(nearMissAudioSO);
    PlaySfx(gainPointAudioSO);
}

void PlayerController::Sick() {
    PlaySfx(loseAudioSO);
    PlayParticles(eatWrongFoodParticle);
    animator.SetBool("IsAlive", false);
    if (isActiveAndEnabled()) {
        // During a running shake the camera is already displaced, so the first origin is kept;
        // reading it again would shift the view for good.
        if (!shake_)
            shakeOrigin_ = mainCamera.position;
        else
            StopRoutine(shake_);
        shake_ = StartRoutine(ShakeCamera());
    }
    gameOverEvent.Raise();
}

// Called from Eat with the Eat trigger just set; the animator holds CloseMouth back until that
// chomp has played out.
void PlayerController::Win() {
    PlaySfx(winAudioSO);
    PlaySfx(happyAudioSO);
    animator.SetTrigger("CloseMouth");
    levelCompleteEvent.Raise();
}

// Positions past the end repeat the last sound: with 4 sounds, positions 3, 4 and 5 all play the
// one at index 3.
AudioSO& PlayerController::EatSound(int position) const {
    if (eatChainAudioSOs.empty()) return eatAudioSO;
    return eatChainAudioSOs[std::min(static_cast<std::size_t>(position), eatChainAudioSOs.size() - 1)];
}

void PlayerController::PlaySfx(AudioSO& audio) {
    audioPlaySfxEvent.Raise(&audio);
}

void PlayerController::PlayParticles(engine::ParticleSystem& effect) {
    // With no parent named, the effect goes to the particle manager's pool holder and does not
    // follow the character.
    playParticleEffectEvent.Raise(&effect, gameObject().transform().Position(), nullptr);
}

engine::Routine PlayerController::ShakeCamera() {
    engine::Random& rng = random ? *random : engine::Random::Shared();
    const double start = scene().clock().Time();
    while (true) {
        const float elapsed = static_cast<float>(scene().clock().Time() - start);
        if (elapsed >= SHAKE_SECONDS) break;
        const float strength = SHAKE_AMPLITUDE * (1.0f - elapsed / SHAKE_SECONDS);
        // Offsets start from the fixed origin, not the current position, so they cannot add up.
        // Their range shrinks linearly, to half of SHAKE_AMPLITUDE at half time.
        mainCamera.position =
            shakeOrigin_ + engine::Vector2{rng.Range(-strength, strength), rng.Range(-strength, strength)};
        co_await engine::NextFrame();
    }
    mainCamera.position = shakeOrigin_;
    shake_ = {};
}

}  // namespace game

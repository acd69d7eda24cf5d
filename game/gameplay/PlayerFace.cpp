/*
 * Poses the character from the name and progress of the animator's current state. LateUpdate
 * blends the skin colours, scales, lifts or tilts the body, turns the pupils by the horizontal
 * speed, then sets the eyes and mouth through ShowEyes and SetMouthOpenness. Sickness and gaze
 * carry over between frames so that changes ease in, and clock_ drives the repeating motions.
 */
#include "game/gameplay/PlayerFace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/animation/AnimationController.h"

namespace game {

namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

void Show(engine::SpriteRenderer* renderer, bool visible) {
    if (renderer) renderer->SetEnabled(visible);
}

void Show(engine::SpriteRenderer& renderer, bool visible) {
    renderer.SetEnabled(visible);
}

engine::Color Mix(engine::Color a, engine::Color b, float t) {
    return {engine::Lerp(a.r, b.r, t), engine::Lerp(a.g, b.g, t), engine::Lerp(a.b, b.b, t),
            engine::Lerp(a.a, b.a, t)};
}

}  // namespace

void PlayerFace::Start() {
    lastX_ = gameObject().transform().Position().x;
}

void PlayerFace::LateUpdate(float deltaTime) {
    const std::string& state = animator.currentStateName();
    const float nt = animator.normalizedTime();
    const bool sick = state == "Sick";
    const bool happy = state == "Happy";
    const bool chomp = state == "Chomp";
    const bool open = state == "Open";
    clock_ += deltaTime;

    // Green creeps in rather than flashing, and leaves the same way on a revive.
    const float step = deltaTime * 4.0f;
    // At 4 per second the full change takes 0.25 seconds in either direction.
    sickness_ = std::clamp(sickness_ + (sick ? step : -step), 0.0f, 1.0f);
    for (std::size_t i = 0; i < skin.size() && i < skinColors.size() && i < sickColors.size(); ++i)
        if (skin[i]) skin[i]->color = Mix(skinColors[i], sickColors[i], sickness_);

    engine::Transform& t = body.transform();
    engine::Vector2 scale{1.0f, 1.0f};
    float lift = 0.0f;
    float tilt = 0.0f;
    if (chomp) {
        // One squash per chomp, strongest halfway through at 1.07 wide and 0.93 high; capping the
        // progress at 1 keeps the sine from turning negative if the state lingers.
        const float s = std::sin(std::numbers::pi_v<float> * std::min(nt, 1.0f));
        scale = {1.0f + 0.07f * s, 1.0f - 0.07f * s};
    } else if (happy) {
        lift = 0.08f * std::abs(std::sin(TWO_PI * 1.2f * clock_));
    } else if (sick) {
        tilt = 4.0f * std::sin(TWO_PI * 1.5f * clock_);
    } else {
        const float breathe = std::sin(TWO_PI * clock_ / 1.6f);
        scale = {1.0f - 0.015f * breathe, 1.0f + 0.025f * breathe};
    }
    t.localScale = scale;
    t.localRotation = tilt;
    // The resting height is taken once, before any lift is added, so the hops do not creep
    // upwards.
    if (!hasBase_) {
        base_ = t.localPosition.y;
        hasBase_ = true;
    }
    t.localPosition.y = base_ + lift;

    // The pupils glance the way the character is dragged.
    const float x = gameObject().transform().Position().x;
    const float speed = deltaTime > 0.0f ? (x - lastX_) / deltaTime : 0.0f;
    lastX_ = x;
    // A drag at 2 units per second gives a target of 0.3, and about 6.7 or more gives a full
    // glance. The cap in the next step keeps a frame longer than 0.1 seconds from overshooting the
    // target.
    const float target = std::clamp(speed * 0.15f, -1.0f, 1.0f);
    gaze_ += (target - gaze_) * std::min(1.0f, deltaTime * 10.0f);
    for (engine::GameObject* pupil : pupils)
        if (pupil) pupil->transform().localPosition.x = 0.07f * gaze_;

    const bool blinking = !sick && !happy && std::fmod(clock_, BLINK_INTERVAL) < BLINK_SECONDS;
    ShowEyes(!blinking, happy, sick);

    float openness = 0.0f;
    if (open) openness = 0.94f + 0.06f * std::sin(TWO_PI * 2.0f * clock_);
    // Progress from 0 to 1 gives two bites: open at 0, shut at a quarter, open at half, shut at
    // three quarters, open at the end.
    if (chomp) openness = std::abs(std::cos(TWO_PI * std::min(nt, 1.0f)));
    SetMouthOpenness(openness);
    // Uses the same 0.08 limit as SetMouthOpenness, so the smile and the open mouth are not shown
    // together.
    Show(mouthSmile, !sick && openness <= 0.08f);
    Show(mouthSick, sick);
}

void PlayerFace::ShowEyes(bool open, bool happy, bool sick) {
    for (int i = 0; i < 2; ++i) {
        if (eyes[i]) {
            eyes[i]->SetActive(!happy && !sick);
            eyes[i]->transform().localScale = {1.0f, open ? 1.0f : 0.12f};
        }
        Show(happyEyes[i], happy);
        Show(sickEyes[i][0], sick);
        Show(sickEyes[i][1], sick);
    }
}

void PlayerFace::SetMouthOpenness(float openness) {
    // Below a sliver the open mouth would read as a line; the smile takes over.
    const bool visible = openness > 0.08f;
    if (mouthOpen.activeSelf() != visible) mouthOpen.SetActive(visible);
    mouthOpen.transform().localScale = {0.85f + 0.15f * openness, std::max(openness, 0.08f)};
}

}  // namespace game

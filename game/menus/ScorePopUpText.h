#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class AnimationController;
class Camera;
class UiRect;
class UiText;
}  // namespace engine

namespace game {

class DynamicPoolSO;

/// What the ScorePopUpText works with, given when it is added: the pool it goes back to, its label and its
/// animation (a component on the same object, made before it so it moves first in a frame).
struct ScorePopUpTextWiring {
    DynamicPoolSO& dynamicPoolSO;
    engine::UiText& displayScore;
    /// Its time drives the rise and the fade; its last frame hands the pop-up back.
    engine::AnimationController& animator;
    /// The scene's main camera, through which food positions are seen; without one a pop-up stands at the
    /// centre.
    const engine::Camera* mainCamera = nullptr;
};

/// The score pop-ups: "Near Miss +N" above the food that passed close by, "+N" over the mouth that ate a
/// right food. It comes from the pool; its animation (rise and fade) calls OnAnimationEnd at its last frame,
/// which hands it back.
class ScorePopUpText : public engine::Component, public ScorePopUpTextWiring {
  public:
    using Wiring = ScorePopUpTextWiring;
    explicit ScorePopUpText(const Wiring& wiring) : Wiring(wiring) {}

    /// Canvas pixels from the canvas centre, y up, at which every pop-up stands.
    static constexpr float POP_UP_HEIGHT = -300.0f;
    /// How far the pop-up rises over its animation, canvas pixels.
    static constexpr float RISE = 90.0f;
    /// How far above the mouth an eat's pop-up stands, canvas pixels.
    static constexpr float EAT_POP_UP_LIFT = 260.0f;

    void InitNearMiss(engine::Vector2 worldPosition, int score);
    /// "+N" just above a world point (the mouth), rising from there.
    void InitEat(engine::Vector2 worldPosition, int score);
    /// Canvas coordinates from the canvas centre (x right, y up) of a world point seen by the main camera.
    engine::Vector2 ConvertWorldToViewportPoint(engine::Vector3 worldPosition);
    void OnAnimationEnd();

  protected:
    void Update(float deltaTime) override;

  private:
    engine::Vector2 CanvasSize() const;
    /// Stands the pop-up at canvas x `p.x` (kept whole on screen) and height `y` from the centre.
    void Place(engine::Vector2 p, float y);

    engine::Vector2 restPosition_;
    /// The canvas's rect, found from the pop-up's own hierarchy at its first showing.
    engine::UiRect* canvasRect_ = nullptr;
};

}  // namespace game

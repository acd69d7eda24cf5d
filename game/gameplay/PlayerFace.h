#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {
class AnimationController;
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace game {

/// The character's parts the face moves, made by the character's builder and given when the face is added.
struct PlayerFaceWiring {
    engine::AnimationController& animator;
    /// The body shapes that turn green when sick, with their healthy and their sick colours.
    std::vector<engine::SpriteRenderer*> skin;
    std::vector<engine::Color> skinColors;
    std::vector<engine::Color> sickColors;
    engine::GameObject& body;
    std::array<engine::GameObject*, 2> eyes;
    std::array<engine::GameObject*, 2> pupils;
    std::array<engine::SpriteRenderer*, 2> happyEyes;
    std::array<std::array<engine::SpriteRenderer*, 2>, 2> sickEyes;
    engine::GameObject& mouthOpen;
    engine::SpriteRenderer& mouthSmile;
    engine::SpriteRenderer& mouthSick;
};

/// Draws the character's mood from its animation controller's state: an idle smile with blinks, the open
/// mouth waiting for food, the chomp, the happy closed smile with squinted eyes, and the green sick face
/// with crossed-out eyes. Only looks: it reads the controller and never sets a parameter.
class PlayerFace : public engine::Component, public PlayerFaceWiring {
  public:
    using Wiring = PlayerFaceWiring;
    explicit PlayerFace(Wiring wiring) : Wiring(std::move(wiring)) {}

    static constexpr float BLINK_INTERVAL = 3.2f;
    static constexpr float BLINK_SECONDS = 0.14f;

  protected:
    void Start() override;
    void LateUpdate(float deltaTime) override;

  private:
    void ShowEyes(bool open, bool happy, bool sick);
    void SetMouthOpenness(float openness);

    float clock_ = 0.0f;
    float lastX_ = 0.0f;
    float gaze_ = 0.0f;
    float sickness_ = 0.0f;
    float base_ = 0.0f;
    bool hasBase_ = false;
};

}  // namespace game

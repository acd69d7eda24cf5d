#pragma once

#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {
class AnimationController;
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace game {

/// Draws the character's mood from its animation controller's state: an idle smile with blinks, the open
/// mouth waiting for food, the chomp, the happy closed smile with squinted eyes, and the green sick face
/// with crossed-out eyes. Only looks: it reads the controller and never sets a parameter.
class PlayerFace : public engine::Component {
  public:
    engine::AnimationController* animator = nullptr;
    /// The body shapes that turn green when sick, with their healthy and their sick colours.
    std::vector<engine::SpriteRenderer*> skin;
    std::vector<engine::Color> skinColors;
    std::vector<engine::Color> sickColors;
    engine::GameObject* body = nullptr;
    engine::GameObject* eyes[2] = {nullptr, nullptr};
    engine::GameObject* pupils[2] = {nullptr, nullptr};
    engine::SpriteRenderer* happyEyes[2] = {nullptr, nullptr};
    engine::SpriteRenderer* sickEyes[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    engine::GameObject* mouthOpen = nullptr;
    engine::SpriteRenderer* mouthSmile = nullptr;
    engine::SpriteRenderer* mouthSick = nullptr;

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

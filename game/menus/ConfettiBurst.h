#pragma once

#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Random;
class UiImage;
}  // namespace engine

namespace game {

/// The pieces a burst throws, given when it is added.
struct ConfettiBurstWiring {
    std::vector<engine::UiImage*> pieces;
    /// The draws' generator; the shared one unless given.
    engine::Random* random = nullptr;
};

/// A handful of paper bits bursting up and fluttering down over a screen, each time it is shown: the win's
/// confetti, drawn over everything beneath it (the dimmed round included). The pieces are the children's
/// images, placed around the middle of the canvas; they take no taps.
class ConfettiBurst : public engine::Component, public ConfettiBurstWiring {
  public:
    using Wiring = ConfettiBurstWiring;
    explicit ConfettiBurst(Wiring wiring) : Wiring(std::move(wiring)) {}

    /// Seconds the burst lasts; the pieces fade out over its last third.
    static constexpr float SECONDS = 1.6f;

    bool running() const { return left_ > 0.0f; }

  protected:
    void OnEnable() override;
    void Update(float deltaTime) override;

  private:
    struct Motion {
        engine::Vector2 position;
        engine::Vector2 velocity;
    };
    std::vector<Motion> motions_;
    float left_ = 0.0f;
};

}  // namespace game

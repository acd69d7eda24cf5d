#pragma once

#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class UiImage;
}  // namespace engine

namespace game {

/// The coins and where they land, given when the flight is added.
struct CoinFlightWiring {
    std::vector<engine::UiImage*> coins;
    /// Where the coins land (its centre), e.g. the gold counter's coin.
    engine::GameObject& target;
};

/// Coins flying from the round up into the gold counter each time a screen is shown: the pay of a won level
/// seen going where it is counted. The coins are the children's images, anchored at the middle of a
/// full-screen parent; each leaves a little after the one before, arcs to `target` and is gone on arrival.
/// They take no taps.
class CoinFlight : public engine::Component, public CoinFlightWiring {
  public:
    using Wiring = CoinFlightWiring;
    explicit CoinFlight(Wiring wiring) : Wiring(std::move(wiring)) {}

    /// Seconds one coin flies, and between two coins leaving.
    static constexpr float FLIGHT_SECONDS = 0.35f;
    static constexpr float STAGGER_SECONDS = 0.05f;

    /// Where they leave from, reference pixels from the middle of the screen: the character's spot.
    engine::Vector2 from{0.0f, 700.0f};

    bool running() const { return elapsed_ < TotalSeconds(); }
    float TotalSeconds() const {
        return coins.empty() ? 0.0f : FLIGHT_SECONDS + STAGGER_SECONDS * static_cast<float>(coins.size() - 1);
    }

  protected:
    void OnEnable() override;
    void Update(float deltaTime) override;

  private:
    engine::Vector2 TargetPosition() const;
    float elapsed_ = 0.0f;
};

}  // namespace game

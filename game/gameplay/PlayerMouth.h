#pragma once

#include "engine/Component.h"
#include "engine/physics/ContactHandler.h"

namespace game {

class PlayerController;

/// What a PlayerMouth works with, given when it is added.
struct PlayerMouthWiring {
    PlayerController& playerController;
};

/// Sits on the mouth's object beside its solid collider and turns contacts with foods into calls on the
/// character: a food's solid body touching the mouth is eaten, a food leaving the mouth's reach may be a
/// near miss.
class PlayerMouth : public engine::Component, public PlayerMouthWiring, public engine::ContactHandler {
  public:
    using Wiring = PlayerMouthWiring;
    explicit PlayerMouth(const Wiring& wiring) : Wiring(wiring) {}

    void OnCollisionEnter2D(engine::Collider2D& other) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnCollisionExit2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

  private:
    void Touched(engine::Collider2D& other);
    void Left(engine::Collider2D& other);
};

}  // namespace game

#pragma once

#include "engine/Component.h"
#include "engine/physics/ContactHandler.h"

namespace engine {
class Camera;
}

namespace game {

/// What a Ground works with, given when it is added.
struct GroundWiring {
    engine::Camera& mainCamera;
};

/// An invisible strip below the view that hands back every food that reaches it. Needs a BoxCollider2D on
/// its own object; it sizes and places that box when the scene starts.
class Ground : public engine::Component, public GroundWiring, public engine::ContactHandler {
  public:
    using Wiring = GroundWiring;
    explicit Ground(const Wiring& wiring) : Wiring(wiring) {}

    void OnCollisionEnter2D(engine::Collider2D& other) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

  protected:
    void Start() override;

  private:
    void Touched(engine::Collider2D& other);
};

}  // namespace game

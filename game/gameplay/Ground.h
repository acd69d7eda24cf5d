#pragma once

#include "engine/Component.h"
#include "engine/physics/ContactHandler.h"

namespace engine {
class Camera;
}

namespace game {

/// An invisible strip below the view that hands back every food that reaches it. Needs a BoxCollider2D on
/// its own object; it sizes and places that box when the scene starts.
class Ground : public engine::Component, public engine::ContactHandler {
  public:
    engine::Camera* mainCamera = nullptr;

    void OnCollisionEnter2D(engine::Collider2D& other) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

  protected:
    void Start() override;

  private:
    void Touched(engine::Collider2D& other);
};

}  // namespace game

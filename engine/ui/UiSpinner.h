#pragma once

#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {

class Scene;
class UiImage;

/// A "busy" indicator: dots on a circle whose brightness chases round, one lap per `lapSeconds`. Build it
/// with Build; it animates while its object is active.
class UiSpinner : public Component {
  public:
    float lapSeconds = 0.9f;
    Color color = Color::White();

    /// Adds `dots` dots of `dotSize` on a circle filling `object`'s rect, and the spinner that moves them.
    static UiSpinner& Build(Scene& scene, GameObject& object, int dots, float dotSize, Color color);

  protected:
    void OnEnable() override;
    void Update(float deltaTime) override;

  private:
    void Paint();

    std::vector<UiImage*> dots_;
    float phase_ = 0.0f;
};

}  // namespace engine

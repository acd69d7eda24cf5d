#pragma once

#include "engine/Component.h"

namespace engine {

/// Fades its rect and everything under it in whenever the object is shown: a screen that opens eases in
/// instead of popping up. It changes only what is drawn; touches work from the first frame.
class UiFadeIn : public Component {
  public:
    float seconds = 0.15f;

  protected:
    void OnEnable() override;
    void Update(float deltaTime) override;

  private:
    float elapsed_ = 0.0f;
};

}  // namespace engine

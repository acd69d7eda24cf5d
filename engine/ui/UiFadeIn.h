#pragma once

#include "engine/Component.h"

namespace engine {

class GameObject;

/// Fades its rect and everything under it in whenever the object is shown: a screen that opens eases in
/// instead of popping up. Touches work from the first frame.
class UiFadeIn : public Component {
  public:
    float seconds = 0.15f;
    /// A part that also grows from `growFrom` to its full size meanwhile (a dialog's card), or none.
    GameObject* grow = nullptr;
    float growFrom = 0.92f;

  protected:
    void OnEnable() override;
    void Update(float deltaTime) override;

  private:
    float elapsed_ = 0.0f;
};

}  // namespace engine

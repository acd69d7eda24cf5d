#pragma once

#include "engine/Component.h"

namespace engine {

class GameObject;

/// Fades its rect and everything under it in whenever the object is shown, and out again when it is hidden: a
/// screen that opens eases in instead of popping up, and one that closes lingers for a moment as it fades.
/// Only the look eases: touches work from the first frame, and a hidden screen is hidden for everything but
/// the drawing at once (see Canvas::FadeOut).
class UiFade : public Component {
  public:
    float seconds = 0.15f;
    /// Seconds a hidden object goes on being drawn as it fades out; 0 hides it at once.
    float outSeconds = 0.12f;
    /// A part that also grows from `growFrom` to its full size meanwhile (a dialog's card), or none.
    GameObject* grow = nullptr;
    float growFrom = 0.92f;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update(float deltaTime) override;

  private:
    float elapsed_ = 0.0f;
    bool drawn_ = false;  // a frame has run since it was shown, so its layout is one the player saw
};

}  // namespace engine

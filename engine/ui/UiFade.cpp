/*
 * Eases alpha, and the scale of an optional part, up from their start values in Update, and asks
 * the canvas for a fade-out when the object is disabled after at least one update.
 */
#include "engine/ui/UiFade.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace engine {

void UiFade::OnEnable() {
    elapsed_ = 0.0f;
    drawn_ = false;
    UiRect::Of(gameObject()).alpha = 0.0f;
    if (grow) UiRect::Of(*grow).scale = growFrom;
    // Drops a fade-out left from the last hide, so it can't run on beside the new fade-in.
    if (auto* canvas = scene().GetSystem<Canvas>()) canvas->ForgetFadeOut(gameObject());
}

void UiFade::OnDisable() {
    // Shown and hidden within one frame: the player never saw it, so there is nothing to fade.
    if (!drawn_ || outSeconds <= 0.0f) return;
    if (auto* canvas = scene().GetSystem<Canvas>()) canvas->FadeOut(gameObject(), outSeconds);
}

void UiFade::OnDestroy() {
    if (auto* canvas = scene().GetSystem<Canvas>()) canvas->ForgetFadeOut(gameObject());
}

void UiFade::Update(float deltaTime) {
    drawn_ = true;
    if (elapsed_ >= seconds) return;
    elapsed_ += deltaTime;
    const float t = seconds > 0.0f ? std::min(1.0f, elapsed_ / seconds) : 1.0f;
    // Halfway, t = 0.5 gives 0.75, so a part growing from 0.92 stands at 0.98.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);  // quick, then settling
    UiRect::Of(gameObject()).alpha = eased;
    if (grow) UiRect::Of(*grow).scale = growFrom + (1.0f - growFrom) * eased;
}

}  // namespace engine

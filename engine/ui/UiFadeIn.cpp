/*
 * Restarts from alpha 0 each time the object is enabled and eases alpha and an optional part's
 * scale up in Update.
 */
#include "engine/ui/UiFadeIn.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/UiRect.h"

namespace engine {

void UiFadeIn::OnEnable() {
    elapsed_ = 0.0f;
    UiRect::Of(gameObject()).alpha = 0.0f;
    if (grow) UiRect::Of(*grow).scale = growFrom;
}

void UiFadeIn::Update(float deltaTime) {
    if (elapsed_ >= seconds) return;
    elapsed_ += deltaTime;
    const float t = seconds > 0.0f ? std::min(1.0f, elapsed_ / seconds) : 1.0f;
    // A quarter of the way, 0.25 already gives 0.4375.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);  // quick, then settling
    UiRect::Of(gameObject()).alpha = eased;
    if (grow) UiRect::Of(*grow).scale = growFrom + (1.0f - growFrom) * eased;
}

}  // namespace engine

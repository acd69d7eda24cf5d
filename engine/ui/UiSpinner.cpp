/*
 * Builds a ring of dots and animates it by changing only their opacity. Update advances a phase
 * that runs from 0 to 1 once per lap, and Paint derives each dot's alpha from its distance behind
 * that phase.
 */
#include "engine/ui/UiSpinner.h"

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

namespace engine {

UiSpinner& UiSpinner::Build(Scene& scene, GameObject& object, int dots, float dotSize, Color color) {
    auto& spinner = object.AddComponent<UiSpinner>();
    spinner.color = color;
    for (int i = 0; i < dots; ++i) {
        // Clockwise from twelve o'clock, on a circle inside the rect (anchors are fractions, y down).
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(dots);
        // The first dot lands at (0.5, 0), the top centre; a quarter of the way round gives (1,
        // 0.5), the middle of the right edge.
        const Vector2 anchor{0.5f + 0.5f * std::sin(angle), 0.5f - 0.5f * std::cos(angle)};
        GameObject& dot = scene.CreateObject("Dot " + std::to_string(i + 1), &object);
        UiRect::Of(dot).SetAnchored(anchor, {0.5f, 0.5f}, {}, {dotSize, dotSize});
        auto& image = dot.AddComponent<UiImage>(color, UiShape::Circle);
        image.raycastTarget = false;
        spinner.dots_.push_back(&image);
    }
    spinner.Paint();
    return spinner;
}

void UiSpinner::OnEnable() {
    phase_ = 0.0f;
    Paint();
}

void UiSpinner::Update(float deltaTime) {
    if (lapSeconds <= 0.0f) return;
    phase_ = std::fmod(phase_ + deltaTime / lapSeconds, 1.0f);
    Paint();
}

void UiSpinner::Paint() {
    const auto count = static_cast<float>(dots_.size());
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        // The lead dot is brightest; the ones behind it fade like a tail.
        float behind = phase_ - static_cast<float>(i) / count;
        // Wraps the distance into 0 to 1: at phase 0.1 the last of four dots, at 0.75, gives
        // -0.65, which becomes 0.35 and an alpha factor of 0.72.
        behind -= std::floor(behind);
        Color c = color;
        c.a *= 0.2f + 0.8f * (1.0f - behind);
        dots_[i]->color = c;
    }
}

}  // namespace engine

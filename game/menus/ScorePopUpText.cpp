#include "game/menus/ScorePopUpText.h"

#include <algorithm>
#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/animation/AnimationController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/menus/MenuText.h"

namespace game {

void ScorePopUpText::Place(engine::Vector2 p, float y) {
    if (!canvasRect_) {
        engine::GameObject* root = &gameObject();
        while (root->parent())
            root = root->parent();
        canvasRect_ = root->GetComponent<engine::UiRect>();
    }
    // The canvas lays out with y down; the pop-up height is measured upwards from the centre. A food at the
    // edge of the field still gets its pop-up whole on screen.
    engine::UiRect& rect = engine::UiRect::Of(gameObject());
    const float halfRoom = std::max(0.0f, 0.5f * (CanvasSize().x - rect.sizeDelta.x));
    restPosition_ = {std::clamp(p.x, -halfRoom, halfRoom), -y};
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
    rect.anchoredPosition = restPosition_;
}

void ScorePopUpText::InitNearMiss(engine::Vector2 worldPosition, int score) {
    Place(ConvertWorldToViewportPoint({worldPosition.x, worldPosition.y, 0.0f}), POP_UP_HEIGHT);
    MenuText::Show(displayScore, MenuText::Localize("Near Miss") + "\n+" + std::to_string(score));
}

void ScorePopUpText::InitEat(engine::Vector2 worldPosition, int score) {
    const engine::Vector2 p = ConvertWorldToViewportPoint({worldPosition.x, worldPosition.y, 0.0f});
    // Above the mouth, clear of the face.
    Place(p, p.y + EAT_POP_UP_LIFT);
    MenuText::Show(displayScore, "+" + std::to_string(score));
}

engine::Vector2 ScorePopUpText::ConvertWorldToViewportPoint(engine::Vector3 worldPosition) {
    const engine::Vector2 v =
        mainCamera ? mainCamera->WorldToViewportPoint({worldPosition.x, worldPosition.y}) : engine::Vector2{};
    const engine::Vector2 s = CanvasSize();
    return {v.x * s.x - s.x * 0.5f, v.y * s.y - s.y * 0.5f};
}

engine::Vector2 ScorePopUpText::CanvasSize() const {
    // The canvas is letterboxed to the reference resolution, so its size in layout pixels is that one; its
    // rect on screen is that size times the canvas's scale.
    const engine::Canvas* canvas = scene().GetSystem<engine::Canvas>();
    if (canvasRect_ && canvas && canvas->scaleFactor() > 0.0f && canvasRect_->rect().w > 0.0f)
        return {canvasRect_->rect().w / canvas->scaleFactor(), canvasRect_->rect().h / canvas->scaleFactor()};
    return {engine::Canvas::REFERENCE_WIDTH, engine::Canvas::REFERENCE_HEIGHT};
}

void ScorePopUpText::Update(float) {
    const float t = std::clamp(animator.normalizedTime(), 0.0f, 1.0f);
    engine::UiRect::Of(gameObject()).anchoredPosition = {restPosition_.x, restPosition_.y - RISE * t};
    // Fully visible for the first half, then fading out.
    const float alpha = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
    displayScore.color.a = alpha;
    displayScore.outlineColor.a = alpha;
}

void ScorePopUpText::OnAnimationEnd() {
    dynamicPoolSO.ReturnObjectToPool(gameObject());
    gameObject().SetActive(false);
}

}  // namespace game

#include "engine/ui/UiElement.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace engine {

UiRect* UiElement::rectTransform() const {
    if (!rect_) rect_ = gameObject().GetComponent<UiRect>();
    return rect_;
}

Rect UiElement::rect() const {
    const UiRect* r = rectTransform();
    return r ? r->rect() : Rect{};
}

void UiElement::OnEnable() {
    canvas_ = scene().GetSystem<Canvas>();
    if (canvas_) canvas_->Register(*this);
}

void UiElement::OnDisable() {
    // Looked up afresh: the canvas may have left the scene since.
    if (Canvas* c = scene().GetSystem<Canvas>()) c->Unregister(*this);
}

}  // namespace engine

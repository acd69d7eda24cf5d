/*
 * Runs the UI of one scene: it lays out two object trees, the root and an overlay drawn over it,
 * routes touches to their elements and paints them. BeginFrame ages the fade-outs, hands touches
 * to press and drag handlers, then ticks elements; Draw lays out again and paints from those
 * rects. Hit testing reads the rects the last layout stored, so registering an element marks the
 * layout stale. Callbacks may hide elements in the middle of a loop, so Unregister nulls the
 * references in the tickers, pointers and focus, and the loops test them again before use.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"

namespace engine {

Canvas::Canvas(Scene& scene, GameObject& root, Renderer* renderer, Input* input)
    : scene_(scene), root_(root), renderer_(renderer), input_(input) {
    // Without a renderer the canvas takes the reference size, so layout and hit testing still
    // work, at scale 1.
    const float w = renderer ? static_cast<float>(renderer->canvasWidth()) : REFERENCE_WIDTH;
    const float h = renderer ? static_cast<float>(renderer->canvasHeight()) : REFERENCE_HEIGHT;
    // The smaller ratio wins, so a layout made for the reference size fits both ways: a canvas 2
    // times as wide but 1.5 times as high gets scale 1.5.
    scale_ = std::min(w / REFERENCE_WIDTH, h / REFERENCE_HEIGHT);
    canvasRect_ = {0.0f, 0.0f, w, h};
    UiRect::Of(root_).SetStretch();
    overlay_ = &scene.CreateObject("UiOverlay");
    UiRect::Of(*overlay_).SetStretch();
    tickers_.reserve(64);
    scratchVertices_.reserve(512);
    // The bottom clip entry is the whole canvas, so currentClip() has a rect to give before
    // anything is pushed.
    clips_[0] = canvasRect_;
    scene_.AddSystem(*this);
    if (input_) input_->SetPointerOverUiTest([this](Vector2 p) { return IsPointerOverUi(p); });
}

Canvas::~Canvas() {
    // The test given to the input captures this canvas, so it has to go before the canvas does.
    if (input_) input_->SetPointerOverUiTest(nullptr);
    scene_.RemoveSystem(*this);
    std::vector<UiElement*> elements;
    root_.GetComponentsInChildren(elements);
    overlay_->GetComponentsInChildren(elements);
    // Elements can outlive the canvas; clearing their back pointer keeps them from reaching it
    // afterwards.
    for (UiElement* e : elements)
        e->canvas_ = nullptr;
}

void Canvas::Register(UiElement& element) {
    // Shown since the last layout (by code between frames): laid out before the next touches.
    laidOut_ = false;
    // The search keeps an element registered twice from ticking twice a frame.
    if (element.WantsTick() && std::find(tickers_.begin(), tickers_.end(), &element) == tickers_.end())
        tickers_.push_back(&element);
}

void Canvas::Unregister(UiElement& element) {
    for (UiElement*& e : tickers_)
        if (e == &element) {
            // BeginFrame may be walking this list by index, so the slot is emptied rather than
            // erased; erasing would shift the next ticker into a place already passed and skip its
            // tick.
            e = nullptr;
            tickersDirty_ = true;
        }
    for (Pointer& p : pointers_) {
        // A finger still down keeps its slot but loses this target, so its later moves and release
        // call nothing on an element that has left.
        if (p.press == &element) p.press = nullptr;
        if (p.drag == &element) {
            p.drag = nullptr;
            p.dragging = false;
        }
    }
    // Focus is dropped here without OnLoseFocus, unlike in SetFocus.
    if (focused_ == &element) focused_ = nullptr;
    element.canvas_ = nullptr;
}

void Canvas::SetFocus(UiElement* element) {
    if (focused_ == element) return;
    UiElement* previous = focused_;
    // The new focus is stored before the old element hears of it, so an OnLoseFocus that asks for
    // the focus, or sets it again, works on the current state.
    focused_ = element;
    if (previous) previous->OnLoseFocus();
}

// Layout
// ------------------------------------------------------------------------------------------------------

void Canvas::UpdateLayout() {
    LayoutNode(root_, canvasRect_);
    LayoutNode(*overlay_, canvasRect_);
    laidOut_ = true;
    ++layoutCount_;
}

void Canvas::LayoutNode(GameObject& object, const Rect& parentRect) {
    // A hidden subtree is skipped whole and keeps whatever rects it had.
    if (!object.activeInHierarchy()) return;
    // An object without a UiRect is transparent to layout: its children are placed in the rect of
    // its parent.
    Rect rect = parentRect;
    if (UiRect* r = object.GetComponent<UiRect>()) {
        UiGridLayout* grid = object.GetComponent<UiGridLayout>();
        if (grid && !grid->enabled()) grid = nullptr;
        // The grid gets the UiRect before Compute reads it, so a size it sets counts in this same
        // pass.
        if (grid) grid->FitSize(*r, parentRect, scale_);
        rect = r->Compute(parentRect, scale_);
        r->SetComputedRect(rect);
        // The grid and the scroll view place children before the loop below computes the
        // children's rects; run after it, their changes would show one layout late.
        if (grid) grid->ArrangeChildren(rect, scale_);
        if (UiScrollView* scroll = object.GetComponent<UiScrollView>(); scroll && scroll->enabled())
            scroll->PlaceContent(rect, scale_);
    }
    for (int i = 0; i < object.childCount(); ++i)
        LayoutNode(*object.GetChild(i), rect);
}

// Hit testing
// -------------------------------------------------------------------------------------------------

UiElement* Canvas::Raycast(Vector2 point) const {
    // The overlay is drawn last and so lies on top; it is asked first.
    if (UiElement* hit = RaycastNode(*overlay_, point)) return hit;
    return RaycastNode(root_, point);
}

UiElement* Canvas::RaycastNode(const GameObject& object, Vector2 point) const {
    if (!object.activeInHierarchy()) return nullptr;
    const UiRect* r = object.GetComponent<UiRect>();
    // What a viewport clips away cannot be touched either.
    if (r && r->clipsChildren && !r->Contains(point)) return nullptr;
    // Children are tested in reverse drawing order, and before their parent, so the element drawn
    // topmost gets the touch. A child may also be hit outside its parent's rect unless the parent
    // clips.
    for (int i = object.childCount() - 1; i >= 0; --i)
        if (UiElement* hit = RaycastNode(*object.GetChild(i), point)) return hit;
    if (!r || !r->Contains(point)) return nullptr;
    const auto& components = object.components();
    for (auto it = components.rbegin(); it != components.rend(); ++it)
        if (auto* e = dynamic_cast<UiElement*>(it->get()); e && e->raycastTarget && e->isActiveAndEnabled())
            return e;
    return nullptr;
}

bool Canvas::IsPointerOverUi(Vector2 point) {
    if (!laidOut_) UpdateLayout();
    return Raycast(point) != nullptr;
}

// Walks from the hit element's own object up to the root or overlay and returns the first enabled
// element that wants a press or a drag, so touching a label inside a button presses the button.
UiElement* Canvas::HandlerAbove(UiElement* hit, bool press) const {
    if (!hit) return nullptr;
    for (const GameObject* o = &hit->gameObject(); o; o = o->parent()) {
        for (const auto& c : o->components())
            if (auto* e = dynamic_cast<UiElement*>(c.get());
                e && e->isActiveAndEnabled() && (press ? e->WantsPress() : e->WantsDrag()))
                return e;
        if (o == &root_ || o == overlay_) break;
    }
    return nullptr;
}

// One element with keepsFocus covers everything below it, since the walk goes from the hit object
// up through its parents.
bool Canvas::KeepsFocus(const UiElement* hit) const {
    for (const GameObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->parent()) {
        for (const auto& c : o->components())
            if (const auto* e = dynamic_cast<const UiElement*>(c.get()); e && e->keepsFocus) return true;
        if (o == &root_ || o == overlay_) break;
    }
    return false;
}

// Touches
// -----------------------------------------------------------------------------------------------------

Canvas::Pointer* Canvas::PointerFor(int fingerId, bool create) {
    // A negative fingerId marks a free slot. When all slots are taken, a new finger gets none, and
    // its moves and release are then ignored too.
    for (Pointer& p : pointers_)
        if (p.fingerId == fingerId) return &p;
    if (!create) return nullptr;
    for (Pointer& p : pointers_)
        if (p.fingerId < 0) {
            p = Pointer{};
            p.fingerId = fingerId;
            return &p;
        }
    return nullptr;
}

void Canvas::BeginFrame(float deltaTime) {
    deltaTime_ = deltaTime;
    realTime_ += deltaTime;
    for (Fading& f : fadingOut_)
        f.left -= deltaTime;
    std::erase_if(fadingOut_, [](const Fading& f) { return f.left <= 0.0f; });
    // Touches meet the UI where the last frame showed it: its layout is the one made after that frame's
    // updates. The first frame has none yet, and something shown since then was not in it.
    if (!laidOut_) UpdateLayout();
    // Touches go before ticks, so an element ticks with this frame's input already applied.
    if (input_) HandlePointers();
    // Tickers may leave the list (a scroll view hidden by a callback); holes are compacted afterwards.
    for (std::size_t i = 0; i < tickers_.size(); ++i)
        if (UiElement* e = tickers_[i]) e->Tick(deltaTime);
    if (tickersDirty_) {
        std::erase(tickers_, nullptr);
        tickersDirty_ = false;
    }
}

void Canvas::HandlePointers() {
    for (int i = 0; i < input_->GetTouchCount(); ++i) {
        const Touch t = input_->GetTouch(i);
        switch (t.phase) {
            case TouchPhase::Began: {
                Pointer* p = PointerFor(t.fingerId, true);
                if (!p) break;
                p->start = t.position;
                UiElement* hit = Raycast(t.position);
                // Press and drag are looked up separately, so one touch can press a control and
                // also drag an ancestor that holds it; movement decides between them later.
                p->press = HandlerAbove(hit, true);
                p->drag = HandlerAbove(hit, false);
                p->dragging = false;
                // Touching anything but the focused field (or the keypad typing into it) takes the focus
                // away, as on a phone.
                if (focused_ && p->press != focused_ && !KeepsFocus(hit)) SetFocus(nullptr);
                // Losing focus above runs a callback that may hide the pressed element, and
                // Unregister then clears this pointer.
                if (p->press) p->press->OnPointerDown(t.position);
                break;
            }
            case TouchPhase::Moved:
            case TouchPhase::Stationary: {
                Pointer* p = PointerFor(t.fingerId, false);
                if (!p) break;
                // Distance is measured from where the finger went down, not from the last frame,
                // so a slow drag adds up and still starts.
                if (!p->dragging && p->drag && (t.position - p->start).Length() > DRAG_THRESHOLD) {
                    p->dragging = true;
                    if (UiElement* press = p->press) {
                        // Turning into a drag ends the press: the element gets OnPointerUp but no
                        // click, so scrolling from a button does not trigger it.
                        p->press = nullptr;
                        press->OnPointerUp(t.position);
                    }
                    // The OnPointerUp above may have removed the drag target, hence the second
                    // test.
                    if (p->drag) p->drag->OnBeginDrag(t.position);
                }
                if (p->dragging && p->drag) p->drag->OnDrag(t.deltaPosition);
                break;
            }
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                Pointer* p = PointerFor(t.fingerId, false);
                if (!p) break;
                Pointer ended = *p;
                *p = Pointer{};
                if (ended.dragging) {
                    if (ended.drag) ended.drag->OnDrag(t.deltaPosition);
                    if (ended.drag) ended.drag->OnEndDrag(t.position);
                } else if (ended.press) {
                    // The pointer state is already cleared, so a click that hides its own menu is safe; the
                    // element itself is checked again after OnPointerUp in case that disabled it.
                    UiElement* press = ended.press;
                    // Decided before OnPointerUp, which may change what lies under the finger. A
                    // click needs the release to resolve to the same handler as the press; a
                    // canceled touch never clicks.
                    const bool inside =
                        t.phase == TouchPhase::Ended && HandlerAbove(Raycast(t.position), true) == press;
                    press->OnPointerUp(t.position);
                    if (inside && press->isActiveAndEnabled()) {
                        // Asked first: the click may switch the control off.
                        const bool answers = press->AnswersClick();
                        press->OnPointerClick(t.position);
                        if (answers) onClick.Invoke();
                    }
                }
                break;
            }
        }
    }
}

// Drawing
// -----------------------------------------------------------------------------------------------------

void Canvas::Draw() {
    // The frame's one layout, after its updates, drawn or not.
    UpdateLayout();
    if (!renderer_ || !drawing) return;
    drawnCount_ = 0;
    clipDepth_ = 0;
    drawAlpha_ = 1.0f;
    clips_[0] = canvasRect_;
    DrawNode(root_);
    DrawNode(*overlay_);
}

void Canvas::FadeOut(GameObject& object, float seconds) {
    // An earlier fade of the same object is replaced, so it starts over at full opacity; zero
    // seconds just cancels it. Stored durations are therefore above zero, and FadeOutOpacity can
    // divide by them.
    ForgetFadeOut(object);
    if (seconds > 0.0f) fadingOut_.push_back({&object, seconds, seconds});
}

void Canvas::ForgetFadeOut(const GameObject& object) {
    std::erase_if(fadingOut_, [&](const Fading& f) { return f.object == &object; });
}

float Canvas::FadeOutOpacity(const GameObject& object) const {
    for (const Fading& f : fadingOut_)
        if (f.object == &object) {
            // With 0.2 of 0.4 seconds left, t is 0.5 and the opacity 0.25.
            const float t = std::clamp(f.left / f.seconds, 0.0f, 1.0f);
            return t * t;  // leaves quickly, then trails off
        }
    return 0.0f;
}

void Canvas::DrawNode(GameObject& object, bool fading) {
    float fade = 1.0f;
    if (fading) {
        // Under a fading ancestor activeInHierarchy() is false for everything, so only the
        // object's own switch tells what was showing; parts hidden by themselves stay hidden.
        if (!object.activeSelf()) return;
    } else if (!object.activeInHierarchy()) {
        // Only a hidden subtree that is fading out is visited, and only when its parent is drawn.
        if (fadingOut_.empty() || (fade = FadeOutOpacity(object)) <= 0.0f) return;
        fading = true;
    }
    const UiRect* r = object.GetComponent<UiRect>();
    // A see-through subtree costs nothing to draw.
    const float outerAlpha = drawAlpha_;
    // Opacity multiplies down the tree: an alpha of 0.5 inside a parent of 0.5 draws at 0.25.
    // Elements drawn below find the product in drawAlpha_.
    const float alpha = (r ? outerAlpha * r->alpha : outerAlpha) * fade;
    if (alpha <= 0.0f) return;
    drawAlpha_ = alpha;
    if (r) {
        // Off-screen or scrolled-out elements cost nothing but this test.
        if (RectsOverlap(r->rect(), currentClip())) {
            for (const auto& c : object.components())
                if (auto* e = dynamic_cast<UiElement*>(c.get());
                    e && (fading ? e->enabled() : e->isActiveAndEnabled())) {
                    e->Draw(*this, *renderer_);
                    ++drawnCount_;
                }
        }
        // Pushed after the object's own elements are drawn, so the clip applies to its children
        // only.
        if (r->clipsChildren) PushClip(r->rect());
    }
    // Children are visited even when this rect is off screen, as they may lie outside it.
    for (int i = 0; i < object.childCount(); ++i)
        DrawNode(*object.GetChild(i), fading);
    if (r && r->clipsChildren) PopClip();
    drawAlpha_ = outerAlpha;
}

void Canvas::PushClip(const Rect& rect) {
    // Intersecting keeps a nested viewport inside the outer one: 50 to 150 within 0 to 100 leaves
    // 50 to 100.
    const Rect clip = IntersectRects(currentClip(), rect);
    if (clipDepth_ + 1 < static_cast<int>(clips_.size())) ++clipDepth_;
    clips_[static_cast<std::size_t>(clipDepth_)] = clip;
    if (renderer_) renderer_->SetClipRect(&clip);
}

void Canvas::PopClip() {
    if (clipDepth_ > 0) --clipDepth_;
    if (!renderer_) return;
    // At the bottom of the stack the renderer's clipping is switched off instead of set to the
    // canvas rect.
    if (clipDepth_ == 0)
        renderer_->SetClipRect(nullptr);
    else
        renderer_->SetClipRect(&currentClip());
}

// Test hooks
// --------------------------------------------------------------------------------------------------

GameObject* Canvas::FindByName(const GameObject& object, std::string_view name, bool activeOnly) {
    for (int i = 0; i < object.childCount(); ++i) {
        GameObject* child = object.GetChild(i);
        // Skips the whole subtree of a hidden child, not just the child.
        if (activeOnly && !child->activeInHierarchy()) continue;
        if (child->name == name) return child;
        if (GameObject* found = FindByName(*child, name, activeOnly)) return found;
    }
    return nullptr;
}

GameObject* Canvas::Find(std::string_view pathOrName) const {
    if (root_.name == pathOrName) return &root_;
    if (GameObject* o = root_.Find(pathOrName)) return o;
    if (GameObject* o = overlay_->Find(pathOrName)) return o;
    // Paths have failed by now, so the text is tried as a bare name: shown objects first, then
    // hidden ones, so a hidden namesake cannot mask the one on screen.
    for (bool activeOnly : {true, false}) {
        if (GameObject* o = FindByName(*overlay_, pathOrName, activeOnly)) return o;
        if (GameObject* o = FindByName(root_, pathOrName, activeOnly)) return o;
    }
    return nullptr;
}

Rect Canvas::GetScreenRect(const GameObject& object) {
    // Lays out first so that changes made since the last frame count; a hidden object is not laid
    // out, so its rect is not refreshed.
    UpdateLayout();
    const UiRect* r = object.GetComponent<UiRect>();
    return r ? r->rect() : Rect{};
}

std::string_view Canvas::GetLabelText(const GameObject& object) {
    if (const auto* field = object.GetComponent<UiInputField>()) return field->text();
    // A shown label wins over a hidden one, so an input's placeholder does not answer for its text.
    std::vector<UiText*> labels;
    object.GetComponentsInChildren(labels);
    // Only the label's own object is checked, not its parents, so the text of a closed panel can
    // still be read.
    for (const UiText* label : labels)
        if (label->enabled() && label->gameObject().activeSelf()) return label->text();
    return labels.empty() ? std::string_view() : std::string_view(labels.front()->text());
}

}  // namespace engine

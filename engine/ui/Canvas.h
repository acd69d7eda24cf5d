#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class GameObject;
class Input;
class UiElement;
class UiRect;

/// The UI canvas: lays out, draws and routes touches to the UI tree under one root object.
///
/// Coordinates are canvas pixels, origin top-left, y down, like Input's touches and the Renderer (see
/// UiRect). The reference resolution is 1080 × 1920; scaleFactor maps reference pixels to the renderer's
/// canvas (1 when both are that size).
///
/// Order: the tree draws in sibling order (parents before children), after the world, then the overlay root
/// (open dropdown lists) above everything. Touches go to the topmost hit: the overlay first, then the tree in
/// reverse drawing order (last sibling first, deepest child first). Inactive subtrees neither draw nor take
/// touches, except that a hidden subtree fading out (FadeOut) goes on drawing for a moment.
///
/// Construct it after the Input and after the RenderSystem were added to the scene (systems run in the order
/// they were added; the canvas reads this frame's touches and draws over the world). Destroy it before the
/// scene. It sets the Input's "is this pointer over the UI" test and clears it when destroyed.
class Canvas : public SceneSystem {
  public:
    static constexpr float REFERENCE_WIDTH = 1080.0f;
    static constexpr float REFERENCE_HEIGHT = 1920.0f;
    /// A finger that moves this far (canvas pixels) from where it went down starts dragging a scroll view and
    /// cancels the press beneath it.
    static constexpr float DRAG_THRESHOLD = 24.0f;
    static constexpr int MAX_POINTERS = 10;

    /// `renderer` may be nullptr (nothing drawn), `input` too (no touches). `root` gets a UiRect stretched
    /// over the whole canvas.
    Canvas(Scene& scene, GameObject& root, Renderer* renderer, Input* input);
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    GameObject& root() const { return root_; }
    /// Off: frames run without drawing the UI (fast headless runs); layout and touches work as usual.
    bool drawing = true;
    /// Raised after a tap was taken by a control that answers it (an interactable button, toggle, dropdown
    /// or text input), once per tap: where the game plays its tap sound.
    UiEvent<> onClick;
    /// Drawn above the whole tree and hit first: where an open dropdown puts its list.
    GameObject& overlayRoot() const { return *overlay_; }
    Scene& scene() const { return scene_; }
    Input* input() const { return input_; }
    Renderer* renderer() const { return renderer_; }
    float scaleFactor() const { return scale_; }

    void BeginFrame(float deltaTime) override;
    void Draw() override;

    /// Recomputes every rect of the active tree. The canvas does it once a frame, after the updates (drawn
    /// or not); the next frame's touches meet that layout, which is what the player saw.
    void UpdateLayout();
    /// The topmost element under `point` whose raycastTarget is set, or nullptr. Uses the last layout.
    UiElement* Raycast(Vector2 point) const;
    /// What Input::IsPointerOverUi answers: a raycast target is under the point (in the last layout).
    bool IsPointerOverUi(Vector2 point);
    /// Layouts made so far.
    std::uint64_t layoutCount() const { return layoutCount_; }

    /// Goes on drawing the hidden `object` and its subtree for `seconds`, as it looked last, fading to
    /// nothing (a closing screen that lingers for a moment). It takes no touches and gets no layout
    /// meanwhile. Showing the object again or destroying it must call ForgetFadeOut.
    void FadeOut(GameObject& object, float seconds);
    void ForgetFadeOut(const GameObject& object);

    /// The element with keyboard focus (a text input), or nullptr.
    UiElement* focused() const { return focused_; }
    /// Gives `element` the focus (nullptr: nobody); the previous holder hears OnLoseFocus.
    void SetFocus(UiElement* element);

    // Test hooks: the harness finds elements as a player sees them.
    /// An object under the root (or the overlay) by path "Menu/Panel/Button", else the first object of that
    /// name, depth first, active ones preferred. nullptr when none.
    GameObject* Find(std::string_view pathOrName) const;
    /// The object's rect on the canvas, after a fresh layout; zero when it has no UiRect.
    Rect GetScreenRect(const GameObject& object);
    /// What the object shows as text: a text input's text, else the first shown label on it or below it;
    /// empty when there is none.
    static std::string_view GetLabelText(const GameObject& object);

    // For elements while they draw.
    /// Limits drawing to `rect` within the current clip; pair with PopClip.
    void PushClip(const Rect& rect);
    void PopClip();
    const Rect& currentClip() const { return clips_[static_cast<std::size_t>(clipDepth_)]; }
    /// Scratch space for elements building meshes; valid until the next element draws.
    std::vector<Vertex>& scratchVertices() { return scratchVertices_; }
    /// Real seconds since the canvas started ticking.
    double realTime() const { return realTime_; }
    /// Real seconds of the current frame.
    float deltaTime() const { return deltaTime_; }
    /// While drawing: the opacity the elements above the one being drawn pass down (UiRect::alpha).
    float drawAlpha() const { return drawAlpha_; }
    /// Elements drawn in the last frame.
    int drawnCount() const { return drawnCount_; }

  private:
    friend class UiElement;
    struct Pointer {
        int fingerId = -1;
        Vector2 start;
        UiElement* press = nullptr;
        UiElement* drag = nullptr;
        bool dragging = false;
    };

    void Register(UiElement& element);
    void Unregister(UiElement& element);
    void LayoutNode(GameObject& object, const Rect& parentRect);
    UiElement* RaycastNode(const GameObject& object, Vector2 point) const;
    /// `fading`: inside a hidden subtree that is fading out, where objects and elements count their own
    /// switches only.
    void DrawNode(GameObject& object, bool fading = false);
    /// 1 … 0 for a hidden object fading out, 0 for any other.
    float FadeOutOpacity(const GameObject& object) const;
    void HandlePointers();
    Pointer* PointerFor(int fingerId, bool create);
    UiElement* HandlerAbove(UiElement* hit, bool press) const;
    /// Whether `hit` or an element above it keeps the focus where it is (see UiElement::keepsFocus).
    bool KeepsFocus(const UiElement* hit) const;
    static GameObject* FindByName(const GameObject& object, std::string_view name, bool activeOnly);

    Scene& scene_;
    GameObject& root_;
    GameObject* overlay_;
    Renderer* renderer_;
    Input* input_;
    float scale_ = 1.0f;
    Rect canvasRect_;
    std::array<Pointer, MAX_POINTERS> pointers_{};
    std::vector<UiElement*> tickers_;
    struct Fading {
        GameObject* object;
        float left;
        float seconds;
    };
    std::vector<Fading> fadingOut_;
    bool tickersDirty_ = false;
    bool laidOut_ = false;
    std::uint64_t layoutCount_ = 0;
    UiElement* focused_ = nullptr;
    std::array<Rect, 16> clips_{};
    int clipDepth_ = 0;
    std::vector<Vertex> scratchVertices_;
    double realTime_ = 0.0;
    float drawAlpha_ = 1.0f;
    float deltaTime_ = 0.0f;
    int drawnCount_ = 0;
};

}  // namespace engine

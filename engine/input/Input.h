#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/input/Touch.h"

union SDL_Event;

namespace engine {

/// Touches, the mouse and the back key for one scene, read by components in their frame calls.
///
/// The window forwards every SDL event to HandleEvent; at BeginFrame the events gathered since the previous
/// frame become this frame's state, so the window must hand over a frame's events before Input's BeginFrame
/// (add the window's system to the scene first). Every change lasts one frame at least: a finger that goes
/// down and up between two frames is Began in one frame and Ended in the next, and so is a click.
///
/// Screen positions are pixels of the logical canvas (CANVAS_WIDTH × CANVAS_HEIGHT), origin top-left, y
/// down, as the renderer and the camera use them. The window supplies the mappings from its coordinates
/// (letterboxing, high DPI); until then a touch maps its normalized position straight onto the canvas and the
/// mouse takes window pixels as canvas pixels.
class Input : public SceneSystem {
  public:
    static constexpr float CANVAS_WIDTH = 1080.0f;
    static constexpr float CANVAS_HEIGHT = 1920.0f;
    /// The finger's position as SDL reports it, normalized to the window ([0, 1], y down) → screen pixels.
    using TouchMapping = std::function<Vector2(Vector2 normalized)>;
    /// The mouse's position in window pixels (y down) → screen pixels.
    using MouseMapping = std::function<Vector2(Vector2 windowPixels)>;
    using PointerOverUiTest = std::function<bool(Vector2 screen)>;

    /// Registers with `scene` and leaves it when destroyed; destroy it before the scene.
    explicit Input(Scene& scene);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /// Takes finger, mouse, key, text and window-focus events; ignores the rest.
    void HandleEvent(const SDL_Event& event);
    void BeginFrame(float deltaTime) override;

    /// Current touches of this frame, in the order they began. The left mouse button counts as one more
    /// finger while `mouseAsTouch` is on.
    int GetTouchCount() const { return static_cast<int>(touches_.size()); }
    /// The touch at `index`; an index out of range logs an error and gives an Ended touch with finger id -1.
    Touch GetTouch(int index) const;
    bool mouseAsTouch = true;

    /// Whether Escape, Left Arrow or the system back key went down this frame (once, however many did).
    bool GetBackKeyDown() const { return backKeyDown_; }

    /// Text typed since the previous frame (UTF-8 from SDL_TEXTINPUT), with '\b' for each backspace and '\n'
    /// for Return or Enter, in the order they came.
    std::string_view inputString() const { return inputString_; }

    /// Mouse buttons: 0 left, 1 right, 2 middle. Down and Up are true in one frame each.
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 mousePosition() const { return mousePosition_; }

    void SetTouchMapping(TouchMapping mapping);
    void SetMouseMapping(MouseMapping mapping);

    /// The UI toolkit's answer to "is a pointer at this screen position over one of its elements".
    void SetPointerOverUiTest(PointerOverUiTest test) { pointerOverUi_ = std::move(test); }
    /// False while no test is set.
    bool IsPointerOverUi(Vector2 screen) const { return pointerOverUi_ && pointerOverUi_(screen); }

  private:
    struct Finger {
        std::int64_t device = 0;
        std::int64_t id = 0;
        bool fromMouse = false;
        int fingerId = 0;
        Vector2 position;
        Vector2 publishedPosition;
        bool published = false;  // has been seen by a frame (as Began)
        bool lifted = false;     // up (or cancelled) arrived, to be published
        bool canceled = false;
        bool finished = false;  // published as Ended or Canceled: gone next frame
    };
    static constexpr int BUTTONS = 3;
    struct Button {
        std::vector<bool> transitions;  // true: went down; one is published per frame
        bool held = false;
        bool down = false;
        bool up = false;
    };

    Finger* FindLive(std::int64_t device, std::int64_t id, bool fromMouse);
    void FingerDown(std::int64_t device, std::int64_t id, bool fromMouse, Vector2 position);
    void FingerMoved(std::int64_t device, std::int64_t id, bool fromMouse, Vector2 position);
    void FingerUp(std::int64_t device, std::int64_t id, bool fromMouse, Vector2 position, bool canceled);
    int LowestFreeFingerId() const;
    Vector2 MapMouse(int x, int y) const;

    Scene& scene_;
    TouchMapping touchMapping_;
    MouseMapping mouseMapping_;
    PointerOverUiTest pointerOverUi_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    Button buttons_[BUTTONS];
    Vector2 mousePosition_;
    bool backKeyPending_ = false;
    bool backKeyDown_ = false;
    std::string pendingText_;
    std::string inputString_;
};

}  // namespace engine

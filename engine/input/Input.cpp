/*
 * Collects SDL events as they arrive and turns them into one fixed snapshot per frame. HandleEvent
 * updates the finger records and queues button changes, text and back-key presses; BeginFrame then
 * publishes them into the state that the getters read. The mouse position is the exception: it
 * changes as soon as its event is handled. Real touches and the left mouse button share the same
 * finger path, told apart by device, id and a mouse flag.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr std::int64_t MOUSE_DEVICE = -1;

// SDL numbers the middle button 2 and the right one 3, while callers use 1 for right and 2 for
// middle, so the values cannot be passed through. Extra buttons give -1, which HandleEvent drops
// before it indexes buttons_.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

bool IsBackKey(SDL_Scancode code) {
    return code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_LEFT || code == SDL_SCANCODE_AC_BACK;
}

}  // namespace

Input::Input(Scene& scene) : scene_(scene) {
    // Both mappings are filled before the scene can call in, because calling an empty
    // std::function throws.
    SetTouchMapping(nullptr);
    SetMouseMapping(nullptr);
    scene_.AddSystem(*this);
}

Input::~Input() {
    scene_.RemoveSystem(*this);
}

void Input::SetTouchMapping(TouchMapping mapping) {
    // Passing an empty mapping restores the default, so touchMapping_ is never empty. By default
    // {0.5, 0.25} becomes {540, 480}.
    if (!mapping) mapping = [](Vector2 n) { return Vector2{n.x * CANVAS_WIDTH, n.y * CANVAS_HEIGHT}; };
    touchMapping_ = std::move(mapping);
}

void Input::SetMouseMapping(MouseMapping mapping) {
    if (!mapping) mapping = [](Vector2 w) { return w; };
    mouseMapping_ = std::move(mapping);
}

Vector2 Input::MapMouse(int x, int y) const {
    return mouseMapping_({static_cast<float>(x), static_cast<float>(y)});
}

void Input::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            if (f.touchId == SDL_MOUSE_TOUCHID)
                return;  // SDL's copy of a mouse event; the mouse comes itself
            const Vector2 p = touchMapping_({f.x, f.y});
            if (event.type == SDL_FINGERDOWN)
                FingerDown(f.touchId, f.fingerId, false, p);
            else if (event.type == SDL_FINGERMOTION)
                FingerMoved(f.touchId, f.fingerId, false, p);
            else
                FingerUp(f.touchId, f.fingerId, false, p, false);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            if (b.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a touch; the touch comes itself
            // Updated before the button is checked, so even a press of an ignored button moves the
            // reported position.
            mousePosition_ = MapMouse(b.x, b.y);
            const int index = ButtonIndex(b.button);
            if (index < 0) return;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Queued rather than applied, so a press and release that arrive together are still
            // seen as two changes.
            buttons_[index].transitions.push_back(down);
            if (index == 0 && mouseAsTouch) {
                if (down)
                    FingerDown(MOUSE_DEVICE, 0, true, mousePosition_);
                else
                    FingerUp(MOUSE_DEVICE, 0, true, mousePosition_, false);
            }
            return;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            mousePosition_ = MapMouse(event.motion.x, event.motion.y);
            // Has an effect only while the left button holds a live finger; plain hovering finds
            // none and changes nothing but mousePosition_.
            FingerMoved(MOUSE_DEVICE, 0, true, mousePosition_);
            return;
        case SDL_KEYDOWN: {
            const SDL_Scancode code = event.key.keysym.scancode;
            // Key repeats are left out, so holding the key counts as one press.
            if (!event.key.repeat && IsBackKey(code)) backKeyPending_ = true;
            // A held backspace repeats, as it does in every text field.
            if (code == SDL_SCANCODE_BACKSPACE) pendingText_.push_back('\b');
            if (!event.key.repeat && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))
                pendingText_.push_back('\n');
            return;
        }
        case SDL_TEXTINPUT:
            pendingText_.append(event.text.text);
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return;
            [[fallthrough]];
        case SDL_APP_WILLENTERBACKGROUND:
            // No up will come for what is held now.
            for (Finger& f : fingers_)
                if (!f.lifted) FingerUp(f.device, f.id, f.fromMouse, f.position, true);
            for (Button& b : buttons_) {
                // The last queued change decides, not the published state. With held false and
                // [true] queued, the button will be down once the queue drains, so a release is
                // added and the frames show a press, then a release.
                const bool heldAfterQueue = b.transitions.empty() ? b.held : b.transitions.back();
                if (heldAfterQueue) b.transitions.push_back(false);
            }
            return;
        default:
            return;
    }
}

// Lifted fingers are skipped, so a finger that touches down again before its end is published gets
// a record of its own. The pointer holds until fingers_ next grows or shrinks.
Input::Finger* Input::FindLive(std::int64_t device, std::int64_t id, bool fromMouse) {
    for (Finger& f : fingers_)
        if (!f.lifted && f.device == device && f.id == id && f.fromMouse == fromMouse) return &f;
    return nullptr;
}

// With 0 and 2 in use this gives 1. A lifted finger keeps its number until its end is published:
// after down, up, down between two frames, the second touch gets 1 because the first still has to
// appear as 0.
int Input::LowestFreeFingerId() const {
    // A finger already shown as Ended is gone by the frame that shows the new one.
    for (int candidate = 0;; ++candidate) {
        const bool used = std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
            return !f.finished && f.fingerId == candidate;
        });
        if (!used) return candidate;
    }
}

void Input::FingerDown(std::int64_t device, std::int64_t id, bool fromMouse, Vector2 position) {
    if (Finger* f = FindLive(device, id, fromMouse)) {
        f->position = position;  // a second down without an up: the same finger
        return;
    }
    Finger f;
    f.device = device;
    f.id = id;
    f.fromMouse = fromMouse;
    f.fingerId = LowestFreeFingerId();
    f.position = position;
    f.publishedPosition = position;
    fingers_.push_back(f);
}

void Input::FingerMoved(std::int64_t device, std::int64_t id, bool fromMouse, Vector2 position) {
    if (Finger* f = FindLive(device, id, fromMouse)) f->position = position;
}

// Keeps the record for BeginFrame to publish. If the finger has not been shown yet, it first
// appears as Began at this lift position, and as Ended or Canceled a frame later.
void Input::FingerUp(std::int64_t device, std::int64_t id, bool fromMouse, Vector2 position, bool canceled) {
    Finger* f = FindLive(device, id, fromMouse);
    if (!f) return;
    f->position = position;
    f->lifted = true;
    f->canceled = canceled;
}

void Input::BeginFrame(float /*deltaTime*/) {
    // Ends published last frame go first, which is what limits them to one frame.
    std::erase_if(fingers_, [](const Finger& f) { return f.finished; });
    touches_.clear();
    for (Finger& f : fingers_) {
        Touch t;
        t.fingerId = f.fingerId;
        t.position = f.position;
        if (!f.published) {
            f.published = true;
            t.phase = TouchPhase::Began;
        } else {
            // Measured from the last published position, so all motion between two frames adds up.
            // Down at x = 100 and moved to 110 before the first frame gives Began at 110 with no
            // delta; lifting at 130 then gives Ended with a delta of 20.
            t.deltaPosition = f.position - f.publishedPosition;
            if (f.lifted) {
                t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
                f.finished = true;
            } else {
                t.phase = t.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
            }
        }
        f.publishedPosition = f.position;
        touches_.push_back(t);
    }

    for (Button& b : buttons_) {
        b.down = false;
        b.up = false;
        if (b.transitions.empty()) continue;
        // Copied into a bool before the erase, since front() of a vector<bool> is a proxy into the
        // storage that the erase shifts. A queue of [true, false, true] takes three frames to play
        // out: down, up, down.
        const bool wentDown = b.transitions.front();
        b.transitions.erase(b.transitions.begin());
        if (wentDown == b.held) continue;  // a repeat of the state it is in
        b.held = wentDown;
        (wentDown ? b.down : b.up) = true;
    }

    backKeyDown_ = backKeyPending_;
    backKeyPending_ = false;
    // Overwrites the buffer that inputString() views point into, so a view must not be kept past
    // this call.
    inputString_.assign(pendingText_);
    pendingText_.clear();
}

Touch Input::GetTouch(int index) const {
    // The negative test has to come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (index < 0 || index >= GetTouchCount()) {
        Log::Error("Input.GetTouch: no touch at index " + std::to_string(index));
        return {-1, {}, {}, TouchPhase::Ended};
    }
    return touches_[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < BUTTONS && buttons_[button].down;
}

bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < BUTTONS && buttons_[button].held;
}

bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < BUTTONS && buttons_[button].up;
}

}  // namespace engine

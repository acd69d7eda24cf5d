#pragma once

#include "engine/Math.h"

namespace engine {

enum class TouchPhase {
    Began,       // the finger touched down since the previous frame
    Moved,       // it moved since the previous frame
    Stationary,  // it is down and did not move
    Ended,       // it was lifted since the previous frame
    Canceled,    // the system took it away (the window lost focus)
};

/// One finger on the screen during one frame. Positions are screen pixels of the logical canvas
/// (Input::CANVAS_WIDTH × Input::CANVAS_HEIGHT), origin at the top-left corner, y down (as the renderer and
/// camera use them).
struct Touch {
    /// Small and stable while the finger is down: the lowest number no other current touch uses, from 0.
    int fingerId = 0;
    Vector2 position;
    /// Movement since the previous frame (zero when it began).
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine

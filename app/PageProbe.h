#pragma once

namespace app {

class GameRuntime;

/// In the browser, lets the page's scripts read where a named element of the UI is on the page and what its
/// label says, so the browser tests tap what a player sees and read what the screen shows
/// (`Module.ccall("chompchain_locate", "string", ["string"], [name])` → "x y width height" in the page's
/// pixels, empty when the element is hidden or missing; an object of the play field, such as "Player", is a
/// point of no size; `chompchain_label` → its text). Read only. Nothing elsewhere. `runtime` may be null to
/// end it.
void ExposeToPage(GameRuntime* runtime);

/// Notes how long the game took over one frame (its work, not the wait for the next); the page reads the
/// median and 99th percentile of the last 4096 frames with `chompchain_frame_times` → "median p99 count" in
/// milliseconds. Nothing elsewhere.
void NoteFrameTime(double milliseconds);

}  // namespace app

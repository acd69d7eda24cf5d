#pragma once

#include <functional>

namespace engine {

/// Runs `frame` once per displayed frame until it returns false. On the desktop the loop runs here and this
/// returns when it ends. In the browser each frame is one animation-frame callback of the page, and this
/// returns at once while the loop goes on: `frame` must own everything it uses, and the caller must not
/// count on the loop having ended.
void RunFrameLoop(std::function<bool()> frame);

}  // namespace engine

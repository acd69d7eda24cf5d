#include "engine/FrameLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

void RunFrameLoop(std::function<bool()> frame) {
    // Lives as long as the page: the loop outlasts the call.
    static std::function<bool()> running;
    running = std::move(frame);
    emscripten_set_main_loop(
        [] {
            if (!running()) emscripten_cancel_main_loop();
        },
        0, 0);
}

#else

void RunFrameLoop(std::function<bool()> frame) {
    while (frame()) {
    }
}

#endif

}  // namespace engine

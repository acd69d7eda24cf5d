/*
 * Derives each wait from a due time carried between calls.
 */
#include "engine/FramePacer.h"

namespace engine {

double FramePacer::WaitBeforeFrame(double now) {
    if (!started_ || now > due_ + period_) {
        started_ = true;
        due_ = now + period_;
        return 0.0;
    }
    const double wait = due_ > now ? due_ - now : 0.0;
    // Steps from due_, not now, so small delays don't add up.
    due_ += period_;
    return wait;
}

}  // namespace engine

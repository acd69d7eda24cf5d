/*
 * Each frame's real duration becomes clamped, scaled game time, which also fills an accumulator
 * that ConsumeFixedSteps drains in whole physics steps, so Advance comes first in a frame.
 */
#include "engine/FrameClock.h"

namespace engine {

void FrameClock::Advance(float realDeltaSeconds) {
    if (realDeltaSeconds < 0.0f) realDeltaSeconds = 0.0f;
    unscaledDeltaTime_ = realDeltaSeconds;
    realTime_ += realDeltaSeconds;
    // The cut comes before the scaling: with the default limit, a 0.5 s stall at timeScale 0.5
    // gives 0.05 s of game time.
    const float clamped = realDeltaSeconds > maximumDeltaTime ? maximumDeltaTime : realDeltaSeconds;
    deltaTime_ = clamped * (timeScale < 0.0f ? 0.0f : timeScale);
    time_ += deltaTime_;
    fixedAccumulator_ += deltaTime_;
    ++frameCount_;
}

int FrameClock::ConsumeFixedSteps(int maxSteps) {
    int steps = 0;
    while (fixedAccumulator_ >= fixedDeltaTime && steps < maxSteps) {
        fixedAccumulator_ -= fixedDeltaTime;
        ++steps;
    }
    // Drop what could not be simulated instead of spiralling.
    if (steps == maxSteps && fixedAccumulator_ >= fixedDeltaTime) fixedAccumulator_ = 0.0f;
    return steps;
}

}  // namespace engine

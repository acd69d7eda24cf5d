#pragma once

#include <cstdint>

namespace engine {

/// Game time (scaled, clamped) and real time of the frame loop, plus the fixed physics step.
class FrameClock {
  public:
    /// Advances one frame by `realDeltaSeconds` of wall time. Game time advances by the clamped, scaled
    /// amount.
    void Advance(float realDeltaSeconds);

    /// Game time since start, scaled by timeScale.
    double Time() const { return time_; }
    /// Real time since start, unaffected by timeScale (paused while the app is suspended).
    double RealTime() const { return realTime_; }
    /// Game seconds of the current frame (clamped to maximumDeltaTime, then scaled).
    float DeltaTime() const { return deltaTime_; }
    /// Real seconds of the current frame.
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    std::uint64_t FrameCount() const { return frameCount_; }

    float timeScale = 1.0f;
    /// Physics step, seconds of game time.
    float fixedDeltaTime = 0.02f;
    /// Longest frame the game simulates; a longer stall is cut so gameplay never jumps.
    float maximumDeltaTime = 0.1f;

    /// Fixed steps due this frame; the remainder carries over.
    int ConsumeFixedSteps(int maxSteps = 8);
    /// Fraction of a fixed step left over, for interpolation.
    float FixedAlpha() const { return fixedAccumulator_ / fixedDeltaTime; }

  private:
    double time_ = 0.0;
    double realTime_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedAccumulator_ = 0.0f;
    std::uint64_t frameCount_ = 0;
};

}  // namespace engine

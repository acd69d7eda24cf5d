#pragma once

namespace engine {

/// Keeps a frame loop at a steady rate where the display does not (a renderer without vsync): before each
/// frame it says how long to wait so that frames start one period apart. The first frame starts at once; a
/// frame that comes more than a period late starts the schedule afresh, so a slow stretch is not followed by
/// a burst of catch-up frames.
class FramePacer {
  public:
    explicit FramePacer(double periodSeconds) : period_(periodSeconds) {}

    /// `now`: seconds on a steady clock. Returns the seconds to wait before the frame starts (0 when due).
    double WaitBeforeFrame(double now);

    double period() const { return period_; }

  private:
    double period_;
    double due_ = 0.0;  // when the next frame is due
    bool started_ = false;
};

}  // namespace engine

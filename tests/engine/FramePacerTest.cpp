/*
 * Pins down the pacer's schedule by feeding it made-up clock readings. WaitBeforeFrame takes the
 * present time and returns how long to wait, so calls must come in time order on one pacer.
 */
#include "engine/FramePacer.h"

#include <gtest/gtest.h>

using engine::FramePacer;

// Times are given, not measured: the pacer only does the arithmetic of the schedule.
TEST(FramePacer, FramesStartOnePeriodApartWhateverTheyTake) {
    FramePacer pacer(0.010);
    double now = 1.0;
    EXPECT_EQ(pacer.WaitBeforeFrame(now), 0.0) << "the first frame starts at once";
    double frameStart = now;
    for (const double work : {0.001, 0.009, 0.004, 0.0}) {
        // A frame that worked 0.009 s is given 0.001 s of waiting, one that did nothing the full
        // 0.010 s.
        now += work;
        now += pacer.WaitBeforeFrame(now);
        EXPECT_NEAR(now - frameStart, 0.010, 1e-9) << "after a frame of " << work << " s";
        frameStart = now;
    }
}

TEST(FramePacer, ALateFrameStartsAtOnceAndALongStallStartsAfresh) {
    FramePacer pacer(0.010);
    EXPECT_EQ(pacer.WaitBeforeFrame(0.0), 0.0);  // frames due at 0.010, 0.020, 0.030, ...
    EXPECT_EQ(pacer.WaitBeforeFrame(0.015), 0.0) << "the frame due at 0.010 is late";
    EXPECT_NEAR(pacer.WaitBeforeFrame(0.016), 0.004, 1e-9) << "the schedule holds: the next is due at 0.020";
    // Restarts the schedule at 1.0, so the next frame is due at 1.010.
    EXPECT_EQ(pacer.WaitBeforeFrame(1.0), 0.0) << "after a stall of most of a second";
    EXPECT_NEAR(pacer.WaitBeforeFrame(1.001), 0.009, 1e-9) << "no burst of catch-up frames after it";
}

#pragma once

#include <cstdint>
#include <vector>

#include "engine/Routine.h"

namespace engine {

class FrameClock;

/// Book-keeping of one started routine (pooled by the scheduler).
struct RoutineState {
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // the innermost awaiting coroutine, the one to resume
    WaitKind wait = WaitKind::None;
    double deadline = 0.0;
    std::uint64_t frame = 0;  // frame in which the wait began
    std::uint32_t id = 0;
    bool running = false;
    bool finished = false;
    bool stopped = false;
};

/// Resumes the routines of a scene from the frame loop. Single-threaded.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(const FrameClock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs `routine` up to its first wait; returns a handle unless it finished already.
    RoutineHandle Start(Component* owner, Routine routine);
    /// Stops one routine. Safe from inside any routine, including the one being stopped.
    void Stop(RoutineHandle handle);
    /// Stops every routine owned by `owner`.
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;

    /// Resumes routines waiting on time or the next frame.
    void ResumeFrame();
    /// Resumes routines waiting for the end of the frame.
    void ResumeEndOfFrame();

    std::size_t ActiveCount() const;
    const FrameClock& clock() const { return clock_; }

  private:
    void Resume(RoutineState& state);
    void Finish(RoutineState& state);
    void Compact();
    RoutineState* Find(std::uint32_t id) const;

    const FrameClock& clock_;
    std::vector<RoutineState*> active_;
    std::vector<RoutineState*> free_;
    std::size_t stateCount_ = 0;  // states made, running or kept in free_
    std::uint32_t nextId_ = 1;
    int walking_ = 0;
    bool needsCompact_ = false;
};

}  // namespace engine

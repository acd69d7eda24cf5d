/*
 * Drives coroutines from two calls per frame, ResumeFrame and ResumeEndOfFrame, using bookkeeping
 * states that move between active_ and free_. Start puts a state in active_ and runs the body to
 * its first wait; the wait awaiters record the condition in that state, and the walks compare it
 * with the clock. While walking_ is above zero, finished states keep their place in active_, so
 * indices stay valid; the outermost walk then compacts.
 */
#include "engine/RoutineScheduler.h"

#include "engine/FrameClock.h"

namespace engine {

RoutineScheduler::RoutineScheduler(const FrameClock& clock) : clock_(clock) {
    active_.reserve(64);
}

RoutineScheduler::~RoutineScheduler() {
    for (RoutineState* s : active_) {
        if (s->root) s->root.destroy();
        delete s;
    }
    for (RoutineState* s : free_)
        delete s;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    RoutineState* state;
    if (!free_.empty()) {
        state = free_.back();
        free_.pop_back();
    } else {
        // Capacity grows ahead of need: the third state finds room for 2 and reserves 6.
        state = new RoutineState();
        // Room to keep every state once it finishes: a routine ending never asks the heap for memory.
        if (free_.capacity() < ++stateCount_) free_.reserve(2 * stateCount_);
    }
    *state = RoutineState{};
    state->scheduler = this;
    state->owner = owner;
    state->root = routine.Release();
    state->leaf = state->root;
    state->id = nextId_++;
    // Zero means no routine, so the counter skips it when it wraps round.
    if (nextId_ == 0) nextId_ = 1;
    // Must precede the first resume: a wait that finds no state in the promise records nothing.
    state->root.promise().state = state;
    active_.push_back(state);
    const RoutineHandle handle{state->id};
    Resume(*state);
    // A body that ended in its first run is no longer found by id, so the caller gets an empty
    // handle.
    return IsRunning(handle) ? handle : RoutineHandle{};
}

void RoutineScheduler::Resume(RoutineState& state) {
    ++walking_;
    state.running = true;
    state.wait = WaitKind::None;
    state.leaf.resume();
    state.running = false;
    --walking_;
    // The final suspension only sets the finished flag; the frame still exists and is destroyed by
    // Finish.
    if (state.finished || state.stopped) Finish(state);
}

void RoutineScheduler::Finish(RoutineState& state) {
    if (state.running) {
        // Stopped from inside itself: the frame is destroyed once it has suspended.
        state.stopped = true;
        return;
    }
    // Also destroys any awaited Routine objects held in the root's frame, and so their frames.
    if (state.root) state.root.destroy();
    state.root = {};
    state.leaf = {};
    state.finished = true;
    state.owner = nullptr;
    needsCompact_ = true;
    if (walking_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    // In place, keeping the order: std::stable_partition would take a heap buffer for every compaction.
    std::size_t kept = 0;
    for (RoutineState* s : active_) {
        if (s->finished)
            free_.push_back(s);
        else
            active_[kept++] = s;
    }
    active_.resize(kept);
}

RoutineState* RoutineScheduler::Find(std::uint32_t id) const {
    if (id == 0) return nullptr;
    for (RoutineState* s : active_)
        if (s->id == id && !s->finished) return s;
    return nullptr;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (RoutineState* s = Find(handle.id)) {
        s->stopped = true;
        Finish(*s);
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    if (active_.empty()) return;
    // Holds off compaction, which would shift active_ under this loop.
    ++walking_;
    for (RoutineState* s : active_) {
        if (s->owner == owner && !s->finished) {
            s->stopped = true;
            Finish(*s);
        }
    }
    --walking_;
    if (walking_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const RoutineState* s = Find(handle.id);
    return s && !s->stopped;
}

void RoutineScheduler::ResumeFrame() {
    ++walking_;
    const std::uint64_t frame = clock_.FrameCount();
    // Routines started during this walk sit behind n and wait for the next frame.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Looked up by index because a resumed routine may start others and reallocate active_;
        // the state itself stays where it is.
        RoutineState& s = *active_[i];
        if (s.finished || s.stopped || s.running) continue;
        bool due = false;
        switch (s.wait) {
            case WaitKind::GameTime:
                // The frame test makes even a zero wait last: begun in frame 10, it resumes in
                // frame 11 at the earliest.
                due = clock_.Time() >= s.deadline && s.frame < frame;
                break;
            case WaitKind::RealTime:
                due = clock_.RealTime() >= s.deadline && s.frame < frame;
                break;
            case WaitKind::NextFrame:
                due = s.frame < frame;
                break;
            default:
                break;
        }
        if (due) Resume(s);
    }
    --walking_;
    if (walking_ == 0) Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    ++walking_;
    // Each state is visited once, so a routine that waits for the end of frame again resumes on
    // the next call.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState& s = *active_[i];
        if (s.finished || s.stopped || s.running) continue;
        if (s.wait == WaitKind::EndOfFrame) Resume(s);
    }
    --walking_;
    if (walking_ == 0) Compact();
}

std::size_t RoutineScheduler::ActiveCount() const {
    std::size_t n = 0;
    for (const RoutineState* s : active_)
        if (!s->finished && !s->stopped) ++n;
    return n;
}

}  // namespace engine

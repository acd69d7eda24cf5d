#include "engine/Routine.h"

#include <array>
#include <exception>
#include <new>
#include <string>

#include "engine/FrameClock.h"
#include "engine/Log.h"
#include "engine/RoutineScheduler.h"

namespace engine {
namespace {

// Size-class free lists for coroutine frames. Frames are only ever made on the main thread.
class FramePool {
  public:
    static constexpr std::array<std::size_t, 6> CLASSES{128, 256, 512, 1024, 2048, 4096};

    void* Allocate(std::size_t size) {
        const int c = ClassOf(size);
        if (c < 0) {
            ++stats.heapAllocations;
            return ::operator new(size);
        }
        if (Node* n = heads_[c]) {
            heads_[c] = n->next;
            ++stats.reused;
            return n;
        }
        ++stats.heapAllocations;
        return ::operator new(CLASSES[c]);
    }

    void Free(void* p, std::size_t size) {
        const int c = ClassOf(size);
        if (c < 0) {
            ::operator delete(p);
            return;
        }
        Node* n = static_cast<Node*>(p);
        n->next = heads_[c];
        heads_[c] = n;
    }

    RoutineFramePoolStats stats;

  private:
    struct Node {
        Node* next;
    };
    static int ClassOf(std::size_t size) {
        for (std::size_t i = 0; i < CLASSES.size(); ++i)
            if (size <= CLASSES[i]) return static_cast<int>(i);
        return -1;
    }
    std::array<Node*, CLASSES.size()> heads_{};
};

FramePool& Pool() {
    // Never destroyed: frames may be returned during static destruction.
    static FramePool* pool = new FramePool();
    return *pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return Pool().Allocate(size);
}
void Routine::promise_type::operator delete(void* p, std::size_t size) {
    Pool().Free(p, size);
}

RoutineFramePoolStats GetRoutineFramePoolStats() {
    return Pool().stats;
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown exception");
    }
}

// The hand-overs between a routine and the one it awaits are plain calls and returns, not tail calls (which
// not every WebAssembly engine has): the child runs inside the parent's co_await until it first waits or
// finishes; a child that finishes later, resumed by the scheduler, resumes its parent from its final
// suspension. The stack grows only with the depth of routines awaiting routines.
void Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (!p.continuation) {
        if (p.state) p.state->finished = true;
        return;
    }
    if (p.state) p.state->leaf = p.continuation;
    if (p.runningInAwait) return;  // the parent's co_await goes on when the child's first run returns
    // The parent may destroy this frame as it goes on: nothing here touches it after this call.
    p.continuation.resume();
}

bool Routine::Awaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    cp.state = parent.promise().state;
    cp.continuation = parent;
    if (cp.state) cp.state->leaf = child;
    cp.runningInAwait = true;
    child.resume();
    if (child.done()) return false;  // finished at once: the parent goes straight on
    cp.runningInAwait = false;
    return true;
}

void WaitAwaiterBase::Suspend(Routine::Handle h, WaitKind kind, double seconds) noexcept {
    RoutineState* state = h.promise().state;
    if (!state) return;
    const FrameClock& clock = state->scheduler->clock();
    state->leaf = h;
    state->wait = kind;
    state->frame = clock.FrameCount();
    if (kind == WaitKind::GameTime) state->deadline = clock.Time() + seconds;
    if (kind == WaitKind::RealTime) state->deadline = clock.RealTime() + seconds;
}

}  // namespace engine

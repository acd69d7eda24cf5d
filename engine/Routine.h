#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

/// Identifies a started routine so it can be stopped. A default handle refers to nothing.
struct RoutineHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

/// A timed routine: a coroutine that waits on game time, real time or frames.
///
///     Routine Countdown() { for (int i = 3; i > 0; --i) co_await WaitSeconds(0.5f); }
///     StartRoutine(Countdown());
///
/// The body runs synchronously up to its first wait when started. Another Routine can be awaited: the caller
/// resumes once it has finished. Frames come from a pool, so a warm game starts routines without allocating.
class [[nodiscard]] Routine {
  public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        // Running inside the awaiting routine's co_await: finishing there hands back by returning, not by
        // resuming it.
        bool runningInAwait = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    /// Hands the frame over (to the scheduler).
    Handle Release() { return std::exchange(handle_, {}); }

    /// Awaiting a Routine runs it as part of the awaiting one.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        bool await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{handle_}; }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

enum class WaitKind : std::uint8_t { None, GameTime, RealTime, NextFrame, EndOfFrame };

/// Common part of the waits: records what the routine waits for in its state.
struct WaitAwaiterBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}

  protected:
    static void Suspend(Routine::Handle h, WaitKind kind, double seconds) noexcept;
};

/// Waits `seconds` of game time (scaled; stands still while the game is suspended).
struct WaitSeconds : WaitAwaiterBase {
    explicit WaitSeconds(double s) : seconds(s) {}
    double seconds;
    void await_suspend(Routine::Handle h) const noexcept { Suspend(h, WaitKind::GameTime, seconds); }
};

/// Waits `seconds` of real time (unscaled).
struct WaitRealSeconds : WaitAwaiterBase {
    explicit WaitRealSeconds(double s) : seconds(s) {}
    double seconds;
    void await_suspend(Routine::Handle h) const noexcept { Suspend(h, WaitKind::RealTime, seconds); }
};

/// Resumes in the routine phase of the next frame.
struct NextFrame : WaitAwaiterBase {
    void await_suspend(Routine::Handle h) const noexcept { Suspend(h, WaitKind::NextFrame, 0.0); }
};

/// Resumes at the end of this frame, after drawing.
struct EndOfFrame : WaitAwaiterBase {
    void await_suspend(Routine::Handle h) const noexcept { Suspend(h, WaitKind::EndOfFrame, 0.0); }
};

/// Statistics of the frame pool, for benchmarks and tests.
struct RoutineFramePoolStats {
    std::size_t heapAllocations = 0;  // frames that had to come from the heap
    std::size_t reused = 0;           // frames served from the pool
};
RoutineFramePoolStats GetRoutineFramePoolStats();

}  // namespace engine

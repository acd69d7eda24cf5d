// Raising a channel against the two obvious alternatives: boost::signals2 with the same slots, and a plain
// loop over a vector of the same callbacks. Every case also counts heap allocations made while raising.
#include <benchmark/benchmark.h>

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/Scene.h"
#include "game/framework/StringStringBoolGameEvent.h"
#include "game/framework/StringStringBoolGameEventListener.h"
#include "game/framework/Vector2BoolIntGameEvent.h"
#include "game/framework/Vector2BoolIntGameEventListener.h"

namespace {

using engine::Vector2;
using Touch = std::function<void(const Vector2&, const bool&, const std::int32_t&)>;

// The slot every contender calls: cheap, but not removable by the optimiser.
struct Sink {
    // The value is not checked; it is there so that each call has a result that outlives the loop.
    // With the arguments used here, a call adds 12 + 3 + 1 = 16.
    float total = 0.0f;
    Touch Slot() {
        // Captures this, so the Sink must stay alive and in place for as long as anything holds
        // the callback. The callbacks made from one Sink all add to the same total.
        return [this](const Vector2& p, const bool& down, const std::int32_t& id) {
            total += p.x + static_cast<float>(id) + (down ? 1.0f : 0.0f);
        };
    }
};

// Call it after the loop, when iterations() is the number of raises done. The casts keep
// fractions: 5 allocations over 1000 raises report 0.005, where integer division would give 0.
void ReportAllocations(benchmark::State& state, std::size_t allocations) {
    state.counters["allocs_per_raise"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_Channel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Declared before the scene and so destroyed after it: the listeners are built with a
    // reference to this channel and must not outlive it. The sink their callbacks write to comes
    // before the scene for the same reason.
    game::Vector2BoolIntGameEvent channel;
    Sink sink;
    engine::Scene scene;
    for (int i = 0; i < n; ++i) {
        auto& listener =
            scene.CreateObject("listener").AddComponent<game::Vector2BoolIntGameEventListener>(channel);
        listener.Response.Bind(sink.Slot());
    }
    scene.Start();
    const Vector2 position{12.0f, 34.0f};
    const bool down = true;
    const std::int32_t finger = 3;
    // Opened once the objects, bindings and scene start are done, so their allocations stay out of
    // the figure.
    bench::AllocationScope allocations;
    for (auto _ : state) {
        channel.Raise(position, down, finger);
        // Makes the compiler treat memory as read here, so the additions to the sink have to be
        // stored on each pass and cannot be merged across raises.
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, allocations.Count());
    benchmark::DoNotOptimize(sink.total);
}

// The signal keeps its default mutex and combiner, so its figure includes the locking and slot
// tracking that come with every call, which the hand loop does not pay for.
void BM_Signals2(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    boost::signals2::signal<void(const Vector2&, const bool&, const std::int32_t&)> signal;
    Sink sink;
    for (int i = 0; i < n; ++i)
        signal.connect(sink.Slot());
    const Vector2 position{12.0f, 34.0f};
    const bool down = true;
    const std::int32_t finger = 3;
    bench::AllocationScope allocations;
    for (auto _ : state) {
        signal(position, down, finger);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, allocations.Count());
    benchmark::DoNotOptimize(sink.total);
}

// The lower bound for the other two: n std::function calls over contiguous storage, with no
// registration and no provision for a callback that changes the list during the loop.
void BM_HandLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Touch> callbacks;
    Sink sink;
    for (int i = 0; i < n; ++i)
        callbacks.push_back(sink.Slot());
    const Vector2 position{12.0f, 34.0f};
    const bool down = true;
    const std::int32_t finger = 3;
    bench::AllocationScope allocations;
    for (auto _ : state) {
        for (const Touch& callback : callbacks)
            callback(position, down, finger);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, allocations.Count());
    benchmark::DoNotOptimize(sink.total);
}

// Texts travel by reference: however many listeners, no string is copied.
void BM_ChannelText(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    game::StringStringBoolGameEvent channel;
    std::size_t seen = 0;
    engine::Scene scene;
    for (int i = 0; i < n; ++i) {
        auto& listener =
            scene.CreateObject("listener").AddComponent<game::StringStringBoolGameEventListener>(channel);
        listener.Response.Bind(
            [&seen](const game::NullableString& id, const game::NullableString& text, const bool& canClose) {
                // Reads both texts and the flag, so none of the arguments can be dropped. The
                // lengths are 30 and 56, so each listener adds 87 per raise.
                seen += id.View().size() + text.View().size() + (canClose ? 1 : 0);
            });
    }
    scene.Start();
    // Both texts are too long for std::string's inline buffer, so a string copy made during a
    // raise would need the heap and show in allocs_per_raise.
    const std::string id = "messageMenuWithALongIdentifier";
    const std::string text = "The server could not be reached, please try again later.";
    bench::AllocationScope allocations;
    for (auto _ : state) {
        channel.Raise(id, text, true);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, allocations.Count());
    benchmark::DoNotOptimize(seen);
}

// One listener hides its own component during every raise; it is enabled again outside the timed region.
void BM_ChannelSelfUnregister(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    game::Vector2BoolIntGameEvent channel;
    Sink sink;
    engine::Scene scene;
    game::Vector2BoolIntGameEventListener* leaving = nullptr;
    for (int i = 0; i < n; ++i) {
        auto& listener =
            scene.CreateObject("listener").AddComponent<game::Vector2BoolIntGameEventListener>(channel);
        listener.Response.Bind(sink.Slot());
        // Picks a listener from the middle, index 2 of 4 or 8 of 16, so that others are bound on
        // both sides of it. n must be at least 1, or leaving stays null and is dereferenced below.
        if (i == n / 2) leaving = &listener;
    }
    leaving->Response.Bind(
        [leaving](const Vector2&, const bool&, const std::int32_t&) { leaving->SetEnabled(false); });
    scene.Start();
    const Vector2 position{12.0f, 34.0f};
    std::size_t allocations = 0;
    for (auto _ : state) {
        // Counted around the raise alone, not with a scope over the loop: PauseTiming stops the
        // clock but not the allocation counter, so enabling the listener again would otherwise be
        // included.
        const std::size_t before = bench::AllocationCount();
        channel.Raise(position, true, 3);
        allocations += bench::AllocationCount() - before;
        state.PauseTiming();
        // Checks that the case measured what it claims: after a raise with 4 listeners, 3 must
        // remain. Otherwise the run is reported as an error, not as a time.
        if (channel.Listeners().size() != static_cast<std::size_t>(n - 1))
            state.SkipWithError("did not leave");
        // Restores the full count of n, so the next raise again starts with a listener that will
        // leave.
        leaving->SetEnabled(true);
        state.ResumeTiming();
    }
    ReportAllocations(state, allocations);
    benchmark::DoNotOptimize(sink.total);
}

}  // namespace

// The three contenders take the same listener counts, so their rows compare directly at 1, 4 and
// 16 callbacks a raise.
BENCHMARK(BM_Channel)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_Signals2)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_HandLoop)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_ChannelText)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_ChannelSelfUnregister)->Arg(4)->Arg(16);

BENCHMARK_MAIN();

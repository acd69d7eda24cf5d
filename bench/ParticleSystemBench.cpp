/*
 * Times scene ticks while particle effects keep running, and reports the heap allocations made for
 * each frame.
 */
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "engine/Scene.h"
#include "engine/particles/ParticleSystem.h"

namespace {

// Five live effects of 64 particles, replayed as soon as they die: the worst case of eat effects in a round.
void BM_ParticleFrames(benchmark::State& state) {
    engine::Scene scene;
    engine::ParticleSystem::Settings settings;
    // The burst equals the maximum, so one Play can fill an effect at once, up to 5 * 64 = 320
    // particles in all.
    settings.maxParticles = 64;
    settings.burstCount = 64;
    settings.gravity = {0.0f, -9.8f};
    std::vector<engine::ParticleSystem*> effects;
    for (int i = 0; i < 5; ++i)
        effects.push_back(&scene.CreateObject("effect").AddComponent<engine::ParticleSystem>(settings));
    scene.Start();
    // Two simulated seconds, 120 ticks of 1/60, run before counting starts, so what the first
    // plays allocate is left out.
    for (int i = 0; i < 120; ++i) {  // warm-up
        for (auto* e : effects)
            if (!e->IsAlive()) e->Play();
        scene.Tick(1.0f / 60.0f);
    }
    bench::AllocationScope allocations;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (auto* e : effects)
            if (!e->IsAlive()) e->Play();
        scene.Tick(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(std::max<std::int64_t>(frames, 1));
}
BENCHMARK(BM_ParticleFrames);

}  // namespace

BENCHMARK_MAIN();

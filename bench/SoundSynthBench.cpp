/*
 * Times constructing a new synth and loading its recipes in each iteration, reading from the
 * folder named by CHOMPCHAIN_DATA_DIR or else from data under the working directory; a failed load
 * ends the run with an error instead of a time.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/Resources.h"
#include "engine/audio/SoundSynth.h"

namespace {

// Start-up cost of building every sound of the game from its recipe.
void BM_SynthesizeGameSounds(benchmark::State& state) {
    const char* dir = std::getenv("CHOMPCHAIN_DATA_DIR");
    const engine::Resources resources(dir ? dir : "data");
    for (auto _ : state) {
        engine::SoundSynth synth;
        if (!synth.LoadRecipes(resources)) {
            state.SkipWithError("data/sounds.json did not load; run from the repository root");
            return;
        }
        benchmark::DoNotOptimize(synth.Find("music"));
    }
}
BENCHMARK(BM_SynthesizeGameSounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

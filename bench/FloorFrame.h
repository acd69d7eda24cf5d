#pragma once

#include <benchmark/benchmark.h>

namespace bench {

/// The floor a drawn frame is read against: a window opened as the game opens it (the same renderer, hints
/// and size), and frames of content like a round's drawn with plain SDL calls and nothing else — the
/// background copied without blending, 12 sprites and 40 texts, each a texture made once and blitted at its
/// own size, then the present. Run in the same process right after the game's frames, its median, p99 and
/// allocations a frame go beside them as floor_median_ms, floor_p99_ms and floor_allocs_per_frame.
void AddFloorFrame(benchmark::State& state, int width, int height, int frames = 1200);

}  // namespace bench

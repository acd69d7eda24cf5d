// Cost of a menu-like UI frame on the headless software target: 40 labels, 30 images, 10 buttons and a
// scroll view holding a 100-cell grid. Goals: well under the 16.7 ms frame budget and no heap allocation
// per frame while the UI does not change.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/TextCache.h"
#include "engine/Window.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"

namespace {

using namespace engine;

// The two anchor arguments are the same for every box, so callers vary only the position and size;
// the returned object lets them add components.
GameObject& Box(Scene& scene, const std::string& name, GameObject& parent, Vector2 pos, Vector2 size) {
    GameObject& o = scene.CreateObject(name, &parent);
    UiRect::Of(o).SetAnchored({0.0f, 0.0f}, {0.0f, 0.0f}, pos, size);
    return o;
}

// Both benchmarks build this same tree, so their times describe the same menu. The captions and
// the button labels together make the 40 labels.
void BuildMenu(Scene& scene, GameObject& root) {
    GameObject& panel = Box(scene, "Panel", root, {40, 40}, {1000, 1840});
    panel.AddComponent<UiImage>(Color::White(), UiShape::RoundedRectangle, 48.0f);
    // Ten per row: image 23 is column 3, row 2, so its position is (20 + 3 · 96, 20 + 2 · 96) =
    // (308, 212).
    for (int i = 0; i < 30; ++i) {  // icons and backgrounds
        GameObject& o =
            Box(scene, "Image " + std::to_string(i), panel,
                {20.0f + static_cast<float>(i % 10) * 96.0f, 20.0f + static_cast<float>(i / 10) * 96.0f},
                {80, 80});
        o.AddComponent<UiImage>(Color::FromBytes(120, 170, 250),
                                i % 2 ? UiShape::Circle : UiShape::RoundedRectangle, 20.0f);
    }
    // Three columns of ten rows. The last row starts at 320 + 9 · 60 = 860 and takes 56, ending at
    // 916, short of the buttons at 940.
    for (int i = 0; i < 30; ++i) {  // captions
        GameObject& o =
            Box(scene, "Label " + std::to_string(i), panel,
                {20.0f + static_cast<float>(i % 3) * 320.0f, 320.0f + static_cast<float>(i / 3) * 60.0f},
                {300, 56});
        o.AddComponent<UiText>("Caption " + std::to_string(i), 36, Color::FromBytes(50, 50, 70));
    }
    // Two columns of five rows; the last row starts at 940 + 4 · 140 = 1500 and ends at 1624,
    // short of the scroll view at 1650.
    for (int i = 0; i < 10; ++i) {  // buttons with their own labels: 10 more labels
        GameObject& o =
            Box(scene, "Button " + std::to_string(i), panel,
                {20.0f + static_cast<float>(i % 2) * 490.0f, 940.0f + static_cast<float>(i / 2) * 140.0f},
                {470, 124});
        o.AddComponent<UiImage>(Color::FromBytes(255, 118, 87), UiShape::RoundedRectangle, 62.0f);
        o.AddComponent<UiButton>();
        // The label is a child of the button rather than of the panel, and stretches with it
        // instead of having a size of its own.
        GameObject& label = scene.CreateObject("Label", &o);
        UiRect::Of(label).SetStretch();
        label.AddComponent<UiText>("Button " + std::to_string(i), 48, Color::White());
    }
    GameObject& view = Box(scene, "Scroll", panel, {20, 1650}, {960, 170});
    view.AddComponent<UiScrollView>();
    // The height starts at zero because the grid is told to fit it. Five columns fill the width
    // exactly (5 · 180 + 4 · 15 = 960), and 100 cells make 20 rows, 20 · 150 + 19 · 15 = 3285 high
    // before any padding, far more than the 170 of the view.
    GameObject& content = Box(scene, "Content", view, {0, 0}, {960, 0});
    auto& grid = content.AddComponent<UiGridLayout>();
    grid.cellSize = {180, 150};
    grid.spacing = {15, 15};
    grid.constraint = UiGridLayout::Constraint::FixedColumnCount;
    grid.constraintCount = 5;
    grid.fitContentHeight = true;
    for (int i = 0; i < 100; ++i) {
        GameObject& cell = scene.CreateObject("Cell " + std::to_string(i), &content);
        UiRect::Of(cell);
        cell.AddComponent<UiImage>(Color::FromBytes(255, 200, 87), UiShape::RoundedRectangle, 30.0f);
        cell.AddComponent<UiButton>();
    }
}

// Measures whole frames, from BeginFrame through the scene's tick to EndFrame, in a headless
// window.
void UiFrame(benchmark::State& state) {
    Window window;
    WindowSettings settings;
    settings.headless = true;
    if (const engine::Status opened = window.Open(settings); !opened) {
        state.SkipWithError(opened.error().message.c_str());
        return;
    }
    {
        // These live in an inner block, so they are gone before the window whose renderer the
        // canvas was given.
        Scene scene;
        Input input(scene);
        GameObject& root = scene.CreateObject("Canvas");
        Canvas canvas(scene, root, &window.renderer(), &input);
        BuildMenu(scene, root);
        scene.Start();
        float dt = 0.0f;
        // Run outside the timed loop, so that first-time work does not count against the steady
        // frame.
        for (int i = 0; i < 3; ++i) {  // warm the caches
            window.BeginFrame(dt);
            scene.Tick(1.0f / 60.0f);
            window.EndFrame();
        }
        std::size_t allocations = 0;
        long long frames = 0;
        for (auto _ : state) {
            // A new scope for each iteration, read right after EndFrame, keeps the count to the
            // frame itself.
            bench::AllocationScope scope;
            window.BeginFrame(dt);
            scene.Tick(1.0f / 60.0f);
            window.EndFrame();
            allocations += scope.Count();
            ++frames;
        }
        // Divided as doubles, so that rare allocations still show: 3 in 100 frames gives 0.03, not
        // 0.
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
        state.counters["elements_drawn"] = canvas.drawnCount();
        state.counters["text_textures_alive"] = window.renderer().texts().size();
    }
}

// Layout, hit test and input routing alone, without drawing.
void UiLayoutAndRaycast(benchmark::State& state) {
    Scene scene;
    Input input(scene);
    GameObject& root = scene.CreateObject("Canvas");
    // Without a renderer the canvas needs no window.
    Canvas canvas(scene, root, nullptr, &input);
    BuildMenu(scene, root);
    scene.Start();
    // One untimed tick takes the first layout out of the measurement.
    scene.Tick(1.0f / 60.0f);
    std::size_t allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        scene.Tick(1.0f / 60.0f);
        // Adds a hit test to each frame; DoNotOptimize keeps the unused answer from being
        // optimised away.
        benchmark::DoNotOptimize(canvas.IsPointerOverUi({500, 1700}));
        allocations += scope.Count();
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

}  // namespace

// Wall time is used, so waiting and work on other threads count too.
BENCHMARK(UiFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UiLayoutAndRaycast)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

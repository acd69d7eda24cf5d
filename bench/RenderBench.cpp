// Drawing cost of a busy frame on the headless software target: 200 sprites and 40 text labels.
// Goals: well under the 16.7 ms frame budget, no heap allocation per frame once sprites are cached and labels
// are unchanged, one text texture per distinct label.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/Camera.h"
#include "engine/FontCache.h"
#include "engine/GameObject.h"
#include "engine/RenderSystem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SpriteCache.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextCache.h"
#include "engine/Window.h"

namespace {

constexpr int SPRITES = 200;
constexpr int LABELS = 40;

// Draws LABELS labels after the world, as the UI canvas will; `changing` labels show a new number each frame.
class LabelSystem : public engine::SceneSystem {
  public:
    LabelSystem(engine::Renderer& renderer, int changing) : renderer_(renderer), changing_(changing) {
        font_ = renderer.fonts().Load(engine::FontCache::COMFORTAA_BOLD, 48);
        for (int i = 0; i < LABELS; ++i)
            texts_.push_back("Stage " + std::to_string(i + 1) + " · 1,234 gold");
    }
    void Draw() override {
        ++frame_;
        for (int i = 0; i < LABELS; ++i) {
            std::string_view text = texts_[static_cast<std::size_t>(i)];
            if (i < changing_) {
                // std::to_chars into a fixed buffer: the label changes, the bench's own code does not
                // allocate.
                auto [end, ec] =
                    std::to_chars(buffer_.data(), buffer_.data() + buffer_.size(), frame_ * 10 + i);
                text = std::string_view(buffer_.data(), static_cast<std::size_t>(end - buffer_.data()));
            }
            if (const engine::TextTexture* t =
                    renderer_.texts().Get(text, font_, engine::Color::FromBytes(60, 40, 30)))
                renderer_.DrawText(*t, {40.0f + static_cast<float>(i % 2) * 520.0f,
                                        40.0f + static_cast<float>(i / 2) * 90.0f});
        }
    }

  private:
    engine::Renderer& renderer_;
    int changing_;
    engine::FontId font_;
    std::vector<std::string> texts_;
    std::array<char, 32> buffer_{};
    long long frame_ = 0;
};

void RenderFrame(benchmark::State& state) {
    const bool rotated = state.range(0) != 0;
    const int changingLabels = static_cast<int>(state.range(1));
    engine::Window window;
    engine::WindowSettings settings;
    settings.headless = true;
    if (const engine::Status opened = window.Open(settings); !opened) {
        state.SkipWithError(opened.error().message.c_str());
        return;
    }
    engine::Renderer& renderer = window.renderer();
    {
        engine::Scene scene;
        engine::Camera camera;
        engine::RenderSystem renderSystem(scene, renderer, camera);
        LabelSystem labels(renderer, changingLabels);
        scene.AddSystem(renderSystem);
        scene.AddSystem(labels);
        const char* emoji[] = {"🍎", "🍌", "🍔", "🥦", "🍩", "🍇", "🍕", "🥕", "🍓", "🧀"};
        for (int i = 0; i < SPRITES; ++i) {
            engine::GameObject& o = scene.CreateObject("Food");
            o.transform().localPosition = {-2.5f + static_cast<float>(i % 10) * 0.55f,
                                           -4.5f + static_cast<float>(i / 10) * 0.45f};
            if (rotated) o.transform().localRotation = static_cast<float>(i * 17 % 360);
            auto& sr = o.AddComponent<engine::SpriteRenderer>(
                renderer.sprites().Emoji(emoji[i % 10]).value_or(nullptr));
            sr.size = {0.8f, 0.8f};
            sr.sortingOrder = i % 3;
        }
        scene.Start();
        float dt = 0.0f;
        for (int i = 0; i < 3; ++i) {  // warm the caches
            window.BeginFrame(dt);
            scene.Tick(dt);
            window.EndFrame();
        }
        const auto textsBefore = renderer.texts().createdCount();
        std::size_t allocations = 0;
        long long frames = 0;
        for (auto _ : state) {
            bench::AllocationScope scope;
            window.BeginFrame(dt);
            scene.Tick(dt);
            window.EndFrame();
            allocations += scope.Count();
            ++frames;
        }
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
        state.counters["text_textures_made_per_frame"] =
            static_cast<double>(renderer.texts().createdCount() - textsBefore) / static_cast<double>(frames);
        state.counters["text_textures_alive"] = renderer.texts().size();
        state.counters["sprite_textures"] = renderer.sprites().textureCount();
        state.counters["drawn_renderers"] = renderSystem.drawnCount();
        // Time per iteration is the frame's CPU time; compare it with the 16.7 ms budget of 60 frames a
        // second.
    }
}

}  // namespace

// Args: rotated sprites (0/1), labels whose text changes every frame.
BENCHMARK(RenderFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RenderSystem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SpriteCache.h"
#include "engine/SpriteRenderer.h"
#include "engine/Window.h"

std::size_t OperatorNewCount();  // RoutineAllocationTest.cpp

using namespace engine;

namespace {

// SDL's own allocations (its surfaces, textures and rotations), counted through its memory functions, and
// this program's operator new: what a drawn frame asks of the heap, the present apart (headless, there is
// no window system to present to).
std::atomic<std::size_t> g_sdlAllocations{0};
SDL_malloc_func g_malloc = nullptr;
SDL_calloc_func g_calloc = nullptr;
SDL_realloc_func g_realloc = nullptr;
SDL_free_func g_free = nullptr;

void* CountingMalloc(size_t size) {
    ++g_sdlAllocations;
    return g_malloc(size);
}
void* CountingCalloc(size_t count, size_t size) {
    ++g_sdlAllocations;
    return g_calloc(count, size);
}
void* CountingRealloc(void* p, size_t size) {
    ++g_sdlAllocations;
    return g_realloc(p, size);
}

class CountedHeadlessWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
        // The counting functions hand every request to SDL's own, so what was allocated before is freed
        // alike.
        SDL_SetMemoryFunctions(CountingMalloc, CountingCalloc, CountingRealloc, g_free);
        WindowSettings settings;
        settings.headless = true;
        const Status opened = window.Open(settings);
        ASSERT_TRUE(opened) << opened.error().message;
    }
    void TearDown() override { SDL_SetMemoryFunctions(g_malloc, g_calloc, g_realloc, g_free); }
    std::size_t Allocations() const { return g_sdlAllocations.load() + OperatorNewCount(); }
    Window window;
};

}  // namespace

TEST_F(CountedHeadlessWindow, ManyTurnedSpritesPastTheOldRoomAreDrawnWithoutAllocatingOnceWarm) {
    // 400 sprites, each keeping a turn of its own and drawn at a phone's size: more turns than the kept
    // copies once had room for, in pixels and in turns seen.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            rgba.insert(
                rgba.end(),
                {static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 5), 120,
                 static_cast<std::uint8_t>((x - 24) * (x - 24) + (y - 24) * (y - 24) < 500 ? 255 : 0)});
    const Sprite* sprite = window.renderer().sprites().FromPixels("test/food", 48, 48, rgba);
    ASSERT_NE(sprite, nullptr);
    Scene scene;
    Camera camera;
    RenderSystem system(scene, window.renderer(), camera);
    scene.AddSystem(system);
    for (int i = 0; i < 400; ++i) {
        GameObject& o = scene.CreateObject("food");
        o.transform().localPosition = {-2.5f + 0.25f * static_cast<float>(i % 21),
                                       -4.5f + 0.5f * static_cast<float>(i / 21), 0.0f};
        o.transform().localRotation = 3.0f + 0.87f * static_cast<float>(i);
        o.AddComponent<SpriteRenderer>(sprite).size = {0.62f, 0.62f};
    }
    const auto frame = [&] {
        float dt = 0.0f;
        ASSERT_TRUE(window.BeginFrame(dt));
        scene.Tick(dt);
        window.EndFrame();
    };
    for (int i = 0; i < 4; ++i)
        frame();
    const std::size_t before = Allocations();
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(Allocations() - before, 0u);
    EXPECT_GE(window.renderer().keptCopyCount(), 400u);
}

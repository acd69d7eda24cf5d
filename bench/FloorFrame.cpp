/*
 * Measures how long a plain SDL frame takes at a given window size and adds the result to a
 * benchmark's counters. It opens its own window, builds every texture up front, then times a loop
 * that only drains events, copies textures and presents. The timings are sorted for the median and
 * p99, and the allocation counter is read around the same stretch. The caller's timed loop is not
 * involved: only state's counters are written.
 */
#include "bench/FloorFrame.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/Renderer.h"
#include "engine/Window.h"

namespace bench {

void AddFloorFrame(benchmark::State& state, int width, int height, int frames) {
    engine::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.vsync = false;
    settings.fixedFrameSeconds = 1.0f / 60.0f;
    engine::Window window;
    if (!window.Open(settings)) {
        // A negative time marks a floor that could not be measured; the counters the caller has
        // already set are kept.
        state.counters["floor_median_ms"] = -1;
        return;
    }
    SDL_Renderer* sdl = window.renderer().sdl();
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(sdl, &outW, &outH);
    // Textures of the frame's kinds: an opaque background, sprites and texts with alpha.
    SDL_Texture* background =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, outW, outH);
    std::vector<Uint32> pixels(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH));
    // A grey ramp down the rows, with alpha forced to opaque: row 800 gives 800 * 0x010101 / 8 =
    // 0x646464.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xff000000u | static_cast<Uint32>((i / static_cast<std::size_t>(outW)) * 0x010101u / 8);
    SDL_UpdateTexture(background, nullptr, pixels.data(), outW * 4);
    SDL_SetTextureBlendMode(background, SDL_BLENDMODE_NONE);
    const int side = outW / 8;
    std::vector<Uint32> disc(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Twice the distance from the centre, which avoids half pixels when side is odd. With
            // side 67, the corner gives 4489 + 4489, not below 4489, so it is transparent.
            const int dx = 2 * x - side;
            const int dy = 2 * y - side;
            disc[static_cast<std::size_t>(y * side + x)] = dx * dx + dy * dy < side * side ? 0xffd04020u : 0u;
        }
    SDL_Texture* sprite =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
    SDL_UpdateTexture(sprite, nullptr, disc.data(), side * 4);
    SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Texture*> texts;
    std::vector<SDL_Rect> textRects;
    // Without this font the texts are left out and the frame has only the background and sprites.
    if (TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                                      std::max(8, outW / 30))) {
        for (int i = 0; i < 40; ++i) {
            const std::string label = "Score " + std::to_string(1000 + 37 * i);
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, label.c_str(), {40, 40, 40, 255});
            if (!s) continue;
            texts.push_back(SDL_CreateTextureFromSurface(sdl, s));
            // A grid of 4 columns and 10 rows: at 540×960, text 5 lands at x 135, y 96. Pushed
            // together with its texture, so the indices match in the draw loop.
            textRects.push_back({(i % 4) * outW / 4, (i / 4) * outH / 10, s->w, s->h});
            SDL_FreeSurface(s);
        }
        TTF_CloseFont(font);
    }
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(frames));
    std::size_t allocations = 0;
    for (int f = 0; f < frames + 60; ++f) {
        const std::size_t before = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_RenderCopy(sdl, background, nullptr, nullptr);
        for (int i = 0; i < 12; ++i) {
            // Moves each sprite 3 right and 5 down a frame, and the remainder keeps it wholly
            // inside the output. At 540×960 with side 67, sprite 1 in frame 60 is at 277, 511.
            const SDL_Rect at{(i * 97 + f * 3) % (outW - side), (i * 211 + f * 5) % (outH - side), side,
                              side};
            SDL_RenderCopy(sdl, sprite, nullptr, &at);
        }
        for (std::size_t i = 0; i < texts.size(); ++i)
            SDL_RenderCopy(sdl, texts[i], nullptr, &textRects[i]);
        // Inside the timed stretch because SDL may queue the copies and carry them out only here.
        SDL_RenderPresent(sdl);
        const auto end = std::chrono::steady_clock::now();
        if (f < 60) continue;  // the first frames warm the caches
        allocations += AllocationCount() - before;
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    // Textures belong to the renderer, so they go before the window closes at the end of the
    // function.
    for (SDL_Texture* t : texts)
        SDL_DestroyTexture(t);
    SDL_DestroyTexture(sprite);
    SDL_DestroyTexture(background);
    std::sort(ms.begin(), ms.end());
    // Needs frames of at least 1. With 1200 samples the median is index 600 and the p99 index
    // 1188.
    state.counters["floor_median_ms"] = ms[ms.size() / 2];
    state.counters["floor_p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["floor_allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(ms.size());
}

}  // namespace bench

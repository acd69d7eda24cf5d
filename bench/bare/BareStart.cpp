// The yardstick for the game's start-up: a bare SDL program that opens what the game opens before its first
// frame — the 540×960 window and its renderer (chosen as the game chooses), the text library with the game's
// typeface, the audio device — shows one frame, says so on stdout and quits.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int, char**) {
    // The game's choice of renderer: SDL's software renderer where the machine has no graphics device (any
    // OpenGL would be drawn by the CPU too), its frames shown through the window system.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    std::error_code error;
    if (std::filesystem::directory_iterator("/dev/dri", error) == std::filesystem::directory_iterator())
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Chomp Chain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                          960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
               : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bare_start: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Init();
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", 48);
    Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_SetRenderDrawColor(renderer, 255, 248, 235, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    // The benchmark times the start to this line and the exit from it, as it does the game's.
    std::fputs("first frame shown\n", stdout);
    std::fflush(stdout);
    Mix_CloseAudio();
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

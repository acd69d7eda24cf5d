// Draws the emoji the browser build shows into one atlas picture, with the desktop's own sprite code and the
// colour emoji font, so the page ships the pictures instead of the font.
//
//     chompchain-emoji-atlas LIST OUT.png
//
// LIST holds one emoji a line (web/fonts.py writes it); OUT.png.txt receives the index.
#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/SpriteCache.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: chompchain-emoji-atlas LIST OUT.png\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "chompchain-emoji-atlas: %s cannot be read\n", argv[1]);
        return 2;
    }
    std::vector<std::string> emoji;
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) emoji.push_back(line);

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "chompchain-emoji-atlas: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    engine::Status written;
    {
        // No atlas is read while one is drawn: every emoji comes from the font.
        engine::SpriteCache sprites(renderer, engine::SpriteCache::EMOJI_FONT_PATH, "");
        written = sprites.WriteEmojiAtlas(emoji, argv[2]);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    if (!written) {
        std::fprintf(stderr, "chompchain-emoji-atlas: %s\n", written.error().message.c_str());
        return 1;
    }
    std::printf("web: %s: %zu emoji\n", argv[2], emoji.size());
    return 0;
}

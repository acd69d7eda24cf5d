// Draws the page's icons with the game's own drawing: the character of the screens on the page's sky, drawn
// by the engine headless, read back and cut to the sizes phones ask for.
//
//     chompchain-icons OUT_DIR
//
// OUT_DIR receives icon-192.png and icon-512.png (the character filling most of the square),
// icon-maskable-512.png (the character inside the middle 80%, which any mask a launcher cuts leaves whole)
// and apple-touch-icon.png (180 px, opaque).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/menus/CharacterPicture.h"
#include "app/menus/MenuStyle.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RenderSystem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"

namespace {

// The page's theme colour (web/page/manifest.webmanifest).
const engine::Color SKY = engine::Color::FromBytes(126, 200, 240);

// Cuts the square of side `side` around the frame's middle and writes it `size` pixels wide.
bool WriteIcon(SDL_Surface* frame, int side, int size, const std::string& path) {
    SDL_Rect from{(frame->w - side) / 2, (frame->h - side) / 2, side, side};
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, frame->format->format);
    const bool ok = icon && SDL_SoftStretchLinear(frame, &from, icon, nullptr) == 0 &&
                    IMG_SavePNG(icon, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "chompchain-icons: %s: %s\n", path.c_str(), SDL_GetError());
    SDL_FreeSurface(icon);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chompchain-icons OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    engine::Window window;
    engine::WindowSettings settings;
    settings.headless = true;
    if (engine::Status opened = window.Open(settings); !opened) {
        std::fprintf(stderr, "chompchain-icons: %s\n", opened.error().message.c_str());
        return 1;
    }
    std::vector<std::uint8_t> rgba;
    int w = 0;
    int h = 0;
    {
        engine::Scene scene;
        engine::Camera camera;
        engine::RenderSystem renderSystem(scene, window.renderer(), camera);
        scene.AddSystem(renderSystem);
        engine::GameObject& root = scene.CreateObject("Canvas");
        auto canvas = std::make_unique<engine::Canvas>(scene, root, &window.renderer(), nullptr);
        root.AddComponent<engine::UiImage>(SKY);
        // 60% of the canvas's width: the maskable icon's whole width, so 75% of the other icons'.
        app::menus::CharacterShapes(scene, root, "Character", app::menus::CENTRE, {0, 0}, 0.6f * 1080.0f);
        scene.Start();
        float deltaSeconds = 0.0f;
        window.BeginFrame(deltaSeconds);
        scene.Tick(deltaSeconds);
        const bool read = window.renderer().ReadPixels(rgba, w, h);
        window.EndFrame();
        // As the game does: the canvas lets go of its elements before they go.
        canvas.reset();
        scene.DestroyAll();
        if (!read) {
            std::fprintf(stderr, "chompchain-icons: the frame cannot be read back: %s\n", SDL_GetError());
            return 1;
        }
    }
    SDL_Surface* frame =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!frame) return 1;
    const int whole = std::min(w, h);
    const int close = whole * 4 / 5;
    const bool ok = WriteIcon(frame, close, 192, out + "/icon-192.png") &&
                    WriteIcon(frame, close, 512, out + "/icon-512.png") &&
                    WriteIcon(frame, whole, 512, out + "/icon-maskable-512.png") &&
                    WriteIcon(frame, close, 180, out + "/apple-touch-icon.png");
    SDL_FreeSurface(frame);
    if (ok) std::printf("web: the icons drawn into %s\n", out.c_str());
    return ok ? 0 : 1;
}

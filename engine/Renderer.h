#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Affine2.h"
#include "engine/Color.h"
#include "engine/Letterbox.h"
#include "engine/Math.h"
#include "engine/Result.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class FontCache;
class Sprite;
class SpriteCache;
class TextCache;
struct Shape;
struct TextTexture;

/// A rectangle in canvas pixels: top-left corner, y down.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

/// A vertex for DrawGeometry: canvas pixels, a colour, texture coordinates in [0, 1] (ignored without
/// texture).
struct Vertex {
    Vector2 position;
    Color color;
    Vector2 uv;
};

/// Draws on the game's canvas (1080 × 1920 logical pixels, y down) whatever the window's real size: every
/// call takes canvas coordinates and the renderer maps them into the letterbox. Calls are valid between
/// BeginFrame and EndFrame, which the Window issues around each scene tick. Owns the sprite, font and text
/// caches, whose textures belong to this renderer. Main thread only.
class Renderer {
  public:
    /// Takes ownership of `sdl` and of `ownedTarget` (the surface a software renderer draws into), if any.
    Renderer(SDL_Renderer* sdl, int canvasWidth, int canvasHeight, SDL_Surface* ownedTarget = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// A renderer drawing into memory (no window, no display needed): the headless target.
    static Result<std::unique_ptr<Renderer>> CreateSoftware(int canvasWidth, int canvasHeight);

    int canvasWidth() const { return canvasWidth_; }
    int canvasHeight() const { return canvasHeight_; }
    /// Where the canvas lands in the output; the Window updates it when the window changes size.
    void SetLetterbox(const Letterbox& letterbox);
    const Letterbox& letterbox() const { return letterbox_; }

    /// Canvas background, filled by BeginFrame.
    Color clearColor = Color::FromBytes(255, 244, 214);
    /// Colour of the bars beside the canvas.
    Color barColor = Color::Black();

    /// Clears the output and the canvas and clips drawing to the canvas.
    void BeginFrame();
    /// Shows the frame and does the caches' per-frame bookkeeping.
    void EndFrame();

    // Sprites and textures.
    /// Draws `sprite` on the unit square centred on the origin (y up: +0.5 is the sprite's top edge) mapped
    /// by `quadToCanvas`. A mirrored map mirrors the image; flipX/flipY mirror it again.
    void DrawSprite(const Sprite& sprite, const Affine2& quadToCanvas, Color tint = Color::White(),
                    bool flipX = false, bool flipY = false);
    /// Draws `sprite` stretched over `dest`.
    void DrawSprite(const Sprite& sprite, const Rect& dest, Color tint = Color::White());
    /// Draws `texture` (or the `source` part of it, in texture pixels) stretched over `dest`.
    void DrawTexture(SDL_Texture* texture, const Rect& dest, Color tint = Color::White(),
                     const Rect* source = nullptr);
    /// Draws a text texture at its own size with its top-left corner at `topLeft`.
    void DrawText(const TextTexture& text, Vector2 topLeft, Color tint = Color::White());

    // Filled shapes, canvas pixels.
    void FillRect(const Rect& rect, Color color);
    /// `rect` shaded from `top` to `bottom`, as bands of one colour step each (no finer gradient exists in
    /// 8-bit colour), so a full-screen gradient costs about one fill instead of a rasterised mesh.
    void FillVerticalGradient(const Rect& rect, Color top, Color bottom);
    void FillRoundedRect(const Rect& rect, float cornerRadius, Color color);
    void FillCircle(Vector2 centre, float radius, Color color);
    /// A convex polygon, or one star-shaped around its centroid, either winding.
    void FillPolygon(std::span<const Vector2> points, Color color);
    void DrawLine(Vector2 from, Vector2 to, float thickness, Color color);
    /// Any Shape, its local space mapped to canvas pixels by `localToCanvas`.
    void FillShape(const Shape& shape, const Affine2& localToCanvas, Color color);
    /// Triangles as given (particles, custom meshes): `indices` in threes; empty `indices` means
    /// vertices in threes. `texture` may be nullptr.
    void DrawGeometry(SDL_Texture* texture, std::span<const Vertex> vertices,
                      std::span<const int> indices = {});

    // The backdrop: a picture of the canvas's unchanging background, kept between frames, so drawing it costs
    // one copy without blending instead of every shape again.
    /// Redirects drawing into the backdrop (made at the canvas's output size, filled with clearColor) until
    /// EndBackdrop. False when this renderer cannot draw into a texture: draw the background directly then.
    bool BeginBackdrop();
    void EndBackdrop();
    /// Copies the backdrop over the whole canvas; false when there is none (or it is of another size).
    bool DrawBackdrop();
    /// Drops the backdrop.
    void ForgetBackdrop();
    /// A backdrop drawn at the current output size is kept.
    bool hasBackdrop() const;

    /// Limits drawing to `rect` (canvas pixels), e.g. a scroll view; nullptr: the whole canvas again.
    void SetClipRect(const Rect* rect);

    /// Reads the canvas as it is drawn so far: RGBA bytes, top row first, at output resolution. Call before
    /// EndFrame.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
    /// Writes the canvas drawn so far to a PNG file. Call before EndFrame. On failure `error` says why.
    Status SaveScreenshot(const std::string& path);

    SpriteCache& sprites() { return *sprites_; }
    FontCache& fonts() { return *fonts_; }
    TextCache& texts() { return *texts_; }

    /// Draw calls issued since BeginFrame.
    int drawCallCount() const { return drawCalls_; }
    /// Scaled and turned copies of textures kept for the software renderer's next frames.
    std::size_t keptCopyCount() const;
    SDL_Renderer* sdl() const { return sdl_; }

  private:
    struct Scratch;
    void Geometry(SDL_Texture* texture, int vertexCount, int indexCount);
    void FillFan(Color color);
    /// Fills the canvas with clearColor if nothing has been drawn on it since BeginFrame.
    void ClearIfPending();
    /// Fills the scratch rows in `color`.
    void FillRows(Color color);
    /// Where drawing lands in the current target, in its pixels.
    SDL_Rect OutputClip() const;
    Vector2 Out(Vector2 canvas) const { return letterbox_.CanvasToOutput(canvas); }

    SDL_Renderer* sdl_;
    SDL_Surface* ownedTarget_;
    int canvasWidth_;
    int canvasHeight_;
    Letterbox letterbox_;
    std::unique_ptr<FontCache> fonts_;
    std::unique_ptr<TextCache> texts_;
    std::unique_ptr<SpriteCache> sprites_;
    std::unique_ptr<Scratch> scratch_;
    int drawCalls_ = 0;
    SDL_Texture* backdrop_ = nullptr;
    int backdropWidth_ = 0;
    int backdropHeight_ = 0;
    bool backdropDrawn_ = false;
    Letterbox outputLetterbox_;  // the real one, while drawing into the backdrop
    bool intoBackdrop_ = false;
    bool clearPending_ = false;
};

}  // namespace engine

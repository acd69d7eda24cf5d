#include "engine/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "engine/FontCache.h"
#include "engine/RenderSpans.h"
#include "engine/Shape.h"
#include "engine/Sprite.h"
#include "engine/SpriteCache.h"
#include "engine/TextCache.h"

namespace engine {

struct Renderer::Scratch {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<Vector2> outline;
    // A one-colour fan in software is filled as rows (`FanSpans`): the fan's points, the rows, and the
    // rows' arithmetic's own room.
    std::vector<Vector2> fan;
    std::vector<SDL_FRect> rows;
    FanSpans spans;

    bool software = false;
    std::uint64_t frame = 0;
    // The software renderer blends an untextured triangle through a temporary surface of its own, made and
    // freed for each triangle; a textured one is blended in place. There, blended fills are textured with
    // this one white pixel, which the vertices' colours tint: the same pixels, no allocation.
    SDL_Texture* white = nullptr;

    ~Scratch() {
        for (auto& [key, entry] : textureCopies)
            SDL_DestroyTexture(entry.texture);
        for (auto& [key, c] : turned)
            SDL_DestroyTexture(c.texture);
        if (white) SDL_DestroyTexture(white);
    }

    // The software renderer scales a texture (a sprite, a text, a picture on the UI) through temporary
    // surfaces whenever it draws it at another size, which costs more than the blit itself. There, a texture
    // is scaled once per drawn pixel size, by drawing it into a copy of that size, and the copy is blitted
    // 1:1; a copy not drawn for five seconds goes. A texture is known by its address and a stamp it carries,
    // so a new texture at a freed one's address does not pass for it.
    struct TextureKey {
        SDL_Texture* source;
        int width;
        int height;
        bool operator==(const TextureKey&) const = default;
    };
    struct TextureKeyHash {
        std::size_t operator()(const TextureKey& k) const {
            return std::hash<const void*>{}(k.source) ^ (static_cast<std::size_t>(k.width) * 73856093u) ^
                   (static_cast<std::size_t>(k.height) * 19349663u);
        }
    };
    struct TextureCopy {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsedFrame = 0;
        void* stamp = nullptr;
    };
    std::unordered_map<TextureKey, TextureCopy, TextureKeyHash> textureCopies;
    std::uintptr_t lastStamp = 0;

    void* StampOf(SDL_Texture* texture) {
        void* stamp = SDL_GetTextureUserData(texture);
        if (!stamp) {
            stamp = reinterpret_cast<void*>(++lastStamp);
            SDL_SetTextureUserData(texture, stamp);
        }
        return stamp;
    }

    // Draws `source` into `copy` with `draw`, taking the source's own pixels: no blending, no tint. The
    // source's blend mode and tint, the target, its viewport and its clip are put back as they were
    // (switching targets resets the viewport and the clip). The copy takes the source's blend mode.
    template <class Draw>
    bool DrawInto(SDL_Renderer* renderer, SDL_Texture* source, SDL_Texture* copy, Draw draw) {
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureBlendMode(source, &blend);
        SDL_GetTextureColorMod(source, &r, &g, &b);
        SDL_GetTextureAlphaMod(source, &a);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        SDL_Texture* target = SDL_GetRenderTarget(renderer);
        SDL_Rect viewport{};
        SDL_Rect clip{};
        SDL_RenderGetViewport(renderer, &viewport);
        SDL_RenderGetClipRect(renderer, &clip);
        const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
        const bool drawn = SDL_SetRenderTarget(renderer, copy) == 0 && draw();
        SDL_SetRenderTarget(renderer, target);
        SDL_RenderSetViewport(renderer, &viewport);
        SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
        SDL_SetTextureBlendMode(source, blend);
        SDL_SetTextureColorMod(source, r, g, b);
        SDL_SetTextureAlphaMod(source, a);
        if (!drawn) return false;
        SDL_SetTextureBlendMode(copy, blend);
        return true;
    }

    SDL_Texture* ScaledTexture(SDL_Renderer* renderer, SDL_Texture* source, int width, int height) {
        void* stamp = StampOf(source);
        const TextureKey key{source, width, height};
        if (auto it = textureCopies.find(key); it != textureCopies.end()) {
            if (it->second.stamp == stamp) {
                it->second.lastUsedFrame = frame;
                return it->second.texture;
            }
            SDL_DestroyTexture(it->second.texture);
            textureCopies.erase(it);
        }
        Uint32 format = SDL_PIXELFORMAT_ARGB8888;
        SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
        SDL_Texture* copy = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!copy) return nullptr;
        // The texture's own pixels, scaled as it would be scaled on the way to the canvas.
        if (!DrawInto(renderer, source, copy,
                      [&] { return SDL_RenderCopy(renderer, source, nullptr, nullptr) == 0; })) {
            SDL_DestroyTexture(copy);
            return nullptr;
        }
        textureCopies.emplace(key, TextureCopy{copy, frame, stamp});
        return copy;
    }

    // It also makes and frees a rotated surface on every turned draw. A falling food keeps its turn, so a
    // texture drawn at the same size and turn in two frames running is rotated once, by SDL's own rotation,
    // into a copy with room around it, and the copy is blitted 1:1 where SDL would have put the rotated
    // pixels. Something turning all the time never gets a copy. The copies have room for twelve screens'
    // worth of pixels, whatever the screen's size; a copy not drawn for a second goes, and one not drawn in
    // this frame or the last goes sooner when a new one needs its room.
    struct TurnKey {
        SDL_Texture* source = nullptr;
        void* stamp = nullptr;
        int width = 0;
        int height = 0;
        double angle = 0.0;
        int flip = 0;
        bool operator==(const TurnKey&) const = default;
    };
    struct TurnKeyHash {
        std::size_t operator()(const TurnKey& k) const {
            std::size_t h = std::hash<const void*>{}(k.source);
            const auto mix = [&h](std::size_t v) {
                h ^= v + static_cast<std::size_t>(0x9e3779b97f4a7c15ull) + (h << 6) + (h >> 2);
            };
            mix(std::hash<const void*>{}(k.stamp));
            const std::uint64_t size = static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.width)) << 32 |
                                       static_cast<std::uint32_t>(k.height);
            mix(std::hash<std::uint64_t>{}(size));
            mix(std::hash<double>{}(k.angle));
            mix(static_cast<std::size_t>(k.flip));
            return h;
        }
    };
    struct TurnedCopy {
        SDL_Texture* texture = nullptr;
        SDL_Point pad{};  // room on each side of the unturned rectangle, across and down
        std::uint64_t lastUsedFrame = 0;
        long pixels = 0;
    };
    static constexpr long SCREENS_OF_TURNED_COPIES = 12;
    long maxTurnedPixels = 4L * 1024 * 1024;
    std::unordered_map<TurnKey, TurnedCopy, TurnKeyHash> turned;
    long turnedPixels = 0;
    std::uint64_t lastMakeRoomFrame = ~0ull;
    // The turns drawn without a copy, with the frame after the one they were last drawn in (0: a free slot);
    // one drawn in the previous frame gets its copy now. A table of its own size, so looking costs nothing.
    struct Seen {
        TurnKey key;
        std::uint64_t stamp = 0;
    };
    static constexpr std::size_t SEEN_SLOTS = 1 << 13;
    static constexpr std::size_t SEEN_PROBES = 16;
    std::vector<Seen> seen = std::vector<Seen>(SEEN_SLOTS);

    // True when `key` was drawn without a copy in the previous frame; notes it as drawn in this one.
    bool SeenBefore(const TurnKey& key) {
        const std::size_t at = TurnKeyHash{}(key);
        Seen* free = nullptr;
        for (std::size_t i = 0; i < SEEN_PROBES; ++i) {
            Seen& slot = seen[(at + i) & (SEEN_SLOTS - 1)];
            if (slot.stamp != 0 && slot.key == key) {
                const bool before = slot.stamp == frame;
                slot.stamp = frame + 1;
                return before;
            }
            if (!free && slot.stamp < frame) free = &slot;  // free, or not drawn since before the last frame
        }
        if (free) *free = {key, frame + 1};
        return false;
    }

    // Frees copies not drawn in this frame or the last, once a frame at most.
    void MakeRoom() {
        if (lastMakeRoomFrame == frame) return;
        lastMakeRoomFrame = frame;
        std::erase_if(turned, [this](const auto& entry) {
            if (entry.second.lastUsedFrame + 1 >= frame) return false;
            SDL_DestroyTexture(entry.second.texture);
            turnedPixels -= entry.second.pixels;
            return true;
        });
    }

    SDL_Texture* TurnedTexture(SDL_Renderer* renderer, SDL_Texture* source, int width, int height,
                               double angle, int flip, SDL_Point& pad) {
        const TurnKey key{source, StampOf(source), width, height, angle, flip};
        if (auto it = turned.find(key); it != turned.end()) {
            it->second.lastUsedFrame = frame;
            pad = it->second.pad;
            return it->second.texture;
        }
        if (!SeenBefore(key)) return nullptr;
        // Room around the unturned rectangle for the turned one, and two pixels for SDL's rounding.
        const double c = std::abs(std::cos(angle * std::numbers::pi / 180.0));
        const double s = std::abs(std::sin(angle * std::numbers::pi / 180.0));
        const int roomX =
            static_cast<int>(std::ceil(std::max(0.0, 0.5 * (width * c + height * s - width)))) + 2;
        const int roomY =
            static_cast<int>(std::ceil(std::max(0.0, 0.5 * (width * s + height * c - height)))) + 2;
        const long pixels = static_cast<long>(width + 2 * roomX) * (height + 2 * roomY);
        if (turnedPixels + pixels > maxTurnedPixels) MakeRoom();
        if (turnedPixels + pixels > maxTurnedPixels) return nullptr;
        Uint32 format = SDL_PIXELFORMAT_ARGB8888;
        SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
        SDL_Texture* copy = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, width + 2 * roomX,
                                              height + 2 * roomY);
        if (!copy) return nullptr;
        const bool drawn = DrawInto(renderer, source, copy, [&] {
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
            const bool cleared = SDL_RenderClear(renderer) == 0;
            SDL_SetRenderDrawColor(renderer, r, g, b, a);
            const SDL_FRect dst{static_cast<float>(roomX), static_cast<float>(roomY),
                                static_cast<float>(width), static_cast<float>(height)};
            return cleared && SDL_RenderCopyExF(renderer, source, nullptr, &dst, angle, nullptr,
                                                static_cast<SDL_RendererFlip>(flip)) == 0;
        });
        if (!drawn) {
            SDL_DestroyTexture(copy);
            return nullptr;
        }
        turned.emplace(key, TurnedCopy{copy, {roomX, roomY}, frame, pixels});
        turnedPixels += pixels;
        pad = {roomX, roomY};
        return copy;
    }

    void EndFrame() {
        ++frame;
        if (frame % 15 == 0) {
            std::erase_if(turned, [this](const auto& entry) {
                if (frame - entry.second.lastUsedFrame <= 60) return false;
                SDL_DestroyTexture(entry.second.texture);
                turnedPixels -= entry.second.pixels;
                return true;
            });
        }
        if (frame % 60 != 0) return;
        for (auto it = textureCopies.begin(); it != textureCopies.end();) {
            if (frame - it->second.lastUsedFrame > 300) {
                SDL_DestroyTexture(it->second.texture);
                it = textureCopies.erase(it);
            } else {
                ++it;
            }
        }
    }
};

namespace {

// The packed value has red in its top byte and alpha in its lowest, so 0xFF8000FF becomes {255,
// 128, 0, 255}.
SDL_Color ToSdl(Color c) {
    const std::uint32_t v = c.ToRgba32();
    return {static_cast<Uint8>(v >> 24), static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8),
            static_cast<Uint8>(v)};
}

// The tint is stored in the texture and stays there after the draw. Every draw that uses a texture
// must therefore set it again, or reset it to white when the vertices carry the colour.
void ApplyTint(SDL_Texture* texture, Color tint) {
    const SDL_Color c = ToSdl(tint);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
}

// Arc pieces per quarter turn for a radius of `pixels`: about one every 6 output pixels, within sane limits.
int SegmentsPerQuarter(float pixels) {
    // A quarter arc is radius times pi / 2 long: 40 pixels gives 62.8 / 6, rounded up to 11
    // pieces. A radius of 0 still gives 2, and 100 would give 27 but is held at 24.
    const int n = static_cast<int>(std::ceil(pixels * std::numbers::pi_v<float> / 2.0f / 6.0f));
    return std::clamp(n, 2, 24);
}

}  // namespace

// Takes ownership of sdl and of ownedTarget, which may be nullptr; the destructor releases both.
Renderer::Renderer(SDL_Renderer* sdl, int canvasWidth, int canvasHeight, SDL_Surface* ownedTarget)
    : sdl_(sdl),
      ownedTarget_(ownedTarget),
      canvasWidth_(canvasWidth),
      canvasHeight_(canvasHeight),
      scratch_(std::make_unique<Scratch>()) {
    TTF_Init();  // counted: each renderer pairs it with one TTF_Quit
    fonts_ = std::make_unique<FontCache>();
    texts_ = std::make_unique<TextCache>(sdl_, *fonts_);
    sprites_ = std::make_unique<SpriteCache>(sdl_);
    scratch_->vertices.reserve(1024);
    scratch_->indices.reserve(3072);
    scratch_->outline.reserve(256);
    // Until SetLetterbox is called, the output is taken to be exactly as large as the canvas, with
    // no bars.
    letterbox_ = Letterbox::Fit(canvasWidth, canvasHeight, canvasWidth, canvasHeight);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    scratch_->software = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (scratch_->software) {
        // If this fails, white stays nullptr and Geometry draws such fills untextured.
        scratch_->white = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
        // All four bytes are equal, so the channel order does not matter. The 4 passed below is
        // the length of a one-pixel row in bytes.
        const Uint32 pixel = 0xffffffffu;
        if (scratch_->white) {
            SDL_UpdateTexture(scratch_->white, nullptr, &pixel, 4);
            SDL_SetTextureBlendMode(scratch_->white, SDL_BLENDMODE_BLEND);
        }
    }
}

Renderer::~Renderer() {
    // Textures first: they die with the SDL renderer otherwise, and the caches would free them twice.
    ForgetBackdrop();
    scratch_.reset();
    sprites_.reset();
    // The text cache was built on *fonts_, so it goes before the fonts.
    texts_.reset();
    fonts_.reset();
    // The software renderer draws into ownedTarget_, so it goes before the surface. TTF_Quit comes
    // last, once the font cache is gone.
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (ownedTarget_) SDL_FreeSurface(ownedTarget_);
    TTF_Quit();
}

// Makes a renderer that draws into a surface in memory, without a window. The surface passes to
// the Renderer on success and is freed here if SDL cannot start.
Result<std::unique_ptr<Renderer>> Renderer::CreateSoftware(int canvasWidth, int canvasHeight) {
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, canvasWidth, canvasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) return Fail(std::string("no memory for the drawing target: ") + SDL_GetError());
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    if (!sdl) {
        // The message is copied before the surface is freed, while SDL_GetError still describes
        // this failure.
        Failure failure{std::string("the software renderer cannot start: ") + SDL_GetError()};
        SDL_FreeSurface(target);
        return failure;
    }
    return std::make_unique<Renderer>(sdl, canvasWidth, canvasHeight, target);
}

// A new width or height makes hasBackdrop return false, so the picture gets redrawn. A change of x
// or y alone keeps it, since the picture does not depend on where it is placed.
void Renderer::SetLetterbox(const Letterbox& letterbox) {
    letterbox_ = letterbox;
}

void Renderer::BeginFrame() {
    drawCalls_ = 0;
    scratch_->maxTurnedPixels = std::max(
        1L << 20, Scratch::SCREENS_OF_TURNED_COPIES * letterbox_.outputWidth * letterbox_.outputHeight);
    SDL_RenderSetClipRect(sdl_, nullptr);
    const SDL_Rect area{letterbox_.x, letterbox_.y, letterbox_.width, letterbox_.height};
    // Only the bars need the bar colour: a canvas that fills the output is not filled twice.
    const bool bars = letterbox_.x > 0 || letterbox_.y > 0 || letterbox_.width < letterbox_.outputWidth ||
                      letterbox_.height < letterbox_.outputHeight || letterbox_.outputWidth == 0;
    if (bars) {
        const SDL_Color bar = ToSdl(barColor);
        SDL_SetRenderDrawColor(sdl_, bar.r, bar.g, bar.b, 255);
        SDL_RenderClear(sdl_);
    }
    SDL_RenderSetClipRect(sdl_, &area);
    // The canvas is filled with its background colour before the first thing drawn over it, unless that is
    // the backdrop, which covers it all without blending: then the fill would be drawn over at once.
    clearPending_ = true;
}

void Renderer::ClearIfPending() {
    if (!clearPending_) return;
    clearPending_ = false;
    const SDL_Rect area{letterbox_.x, letterbox_.y, letterbox_.width, letterbox_.height};
    const SDL_Color bg = ToSdl(clearColor);
    SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, 255);
    // An opaque fill needs no blending, and blending two million pixels in software takes milliseconds.
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(sdl_, &area);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

// backdropDrawn_ is false between BeginBackdrop and EndBackdrop, so a half-drawn picture does not
// count as ready and is not copied while it is the render target.
bool Renderer::hasBackdrop() const {
    return backdrop_ && backdropDrawn_ && backdropWidth_ == letterbox_.width &&
           backdropHeight_ == letterbox_.height;
}

bool Renderer::BeginBackdrop() {
    ClearIfPending();
    if (intoBackdrop_) return true;
    if (letterbox_.width <= 0 || letterbox_.height <= 0) return false;
    if (!backdrop_ || backdropWidth_ != letterbox_.width || backdropHeight_ != letterbox_.height) {
        ForgetBackdrop();
        backdrop_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      letterbox_.width, letterbox_.height);
        if (!backdrop_) return false;
        backdropWidth_ = letterbox_.width;
        backdropHeight_ = letterbox_.height;
    }
    if (SDL_SetRenderTarget(sdl_, backdrop_) != 0) {
        ForgetBackdrop();
        return false;
    }
    // Inside the picture the canvas starts at its top-left corner; the scale stays the output's.
    outputLetterbox_ = letterbox_;
    letterbox_.x = 0;
    letterbox_.y = 0;
    letterbox_.outputWidth = backdropWidth_;
    letterbox_.outputHeight = backdropHeight_;
    intoBackdrop_ = true;
    backdropDrawn_ = false;
    SDL_RenderSetClipRect(sdl_, nullptr);
    const SDL_Color bg = ToSdl(clearColor);
    SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(sdl_);
    return true;
}

void Renderer::EndBackdrop() {
    if (!intoBackdrop_) return;
    SDL_SetRenderTarget(sdl_, nullptr);
    // Restored before the clip is worked out, since area must describe the output again. The clip
    // becomes the whole canvas, whatever it was before BeginBackdrop.
    letterbox_ = outputLetterbox_;
    intoBackdrop_ = false;
    backdropDrawn_ = true;
    const SDL_Rect area{letterbox_.x, letterbox_.y, letterbox_.width, letterbox_.height};
    SDL_RenderSetClipRect(sdl_, &area);
}

bool Renderer::DrawBackdrop() {
    if (!hasBackdrop()) return false;
    clearPending_ = false;  // every pixel of the canvas is the backdrop's
    const SDL_Rect area{letterbox_.x, letterbox_.y, letterbox_.width, letterbox_.height};
    // Opaque, so copied without blending.
    SDL_SetTextureBlendMode(backdrop_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(sdl_, backdrop_, nullptr, &area);
    ++drawCalls_;
    return true;
}

void Renderer::ForgetBackdrop() {
    // Leaves the picture first if it is being drawn, so that the texture is no longer the render
    // target and letterbox_ is the output's again. EndBackdrop marks the picture as drawn, which
    // is why the flag is cleared after it.
    if (intoBackdrop_) EndBackdrop();
    if (backdrop_) SDL_DestroyTexture(backdrop_);
    backdrop_ = nullptr;
    backdropWidth_ = backdropHeight_ = 0;
    backdropDrawn_ = false;
}

std::size_t Renderer::keptCopyCount() const {
    return scratch_->textureCopies.size() + scratch_->turned.size();
}

void Renderer::EndFrame() {
    ClearIfPending();
    SDL_RenderPresent(sdl_);
    texts_->EndFrame();
    scratch_->EndFrame();
}

void Renderer::SetClipRect(const Rect* rect) {
    ClearIfPending();
    SDL_Rect area{letterbox_.x, letterbox_.y, letterbox_.width, letterbox_.height};
    if (rect) {
        const Vector2 a = Out({rect->x, rect->y});
        const Vector2 b = Out({rect->x + rect->w, rect->y + rect->h});
        SDL_Rect clip{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)), 0, 0};
        clip.w = static_cast<int>(std::ceil(b.x)) - clip.x;
        clip.h = static_cast<int>(std::ceil(b.y)) - clip.y;
        SDL_Rect both;
        if (!SDL_IntersectRect(&area, &clip, &both)) both = {area.x, area.y, 0, 0};
        area = both;
    }
    // A zero-sized clip means "no clip" to SDL; clip to one off-canvas pixel instead.
    if (area.w <= 0 || area.h <= 0) area = {-1, -1, 1, 1};
    SDL_RenderSetClipRect(sdl_, &area);
}

void Renderer::DrawSprite(const Sprite& sprite, const Affine2& quadToCanvas, Color tint, bool flipX,
                          bool flipY) {
    ClearIfPending();
    SDL_Texture* texture = sprite.texture();
    if (!texture) return;
    if (quadToCanvas.IsAxisAligned()) {
        const Vector2 p0 = Out(quadToCanvas.Apply({-0.5f, 0.5f}));  // the image's top-left corner
        const Vector2 p1 = Out(quadToCanvas.Apply({0.5f, -0.5f}));
        // Canvas y runs down, so a map that keeps the image upright has a negative d.
        const bool mirrorX = (quadToCanvas.a < 0.0f) != flipX;
        const bool mirrorY = (quadToCanvas.d > 0.0f) != flipY;
        const SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x),
                            std::abs(p1.y - p0.y)};
        const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
        if (scratch_->software && flip == 0) {
            const SDL_Rect whole{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                                 static_cast<int>(std::lround(dst.w)), static_cast<int>(std::lround(dst.h))};
            if (whole.w <= 0 || whole.h <= 0) return;
            SDL_Texture* copy = (whole.w == sprite.width() && whole.h == sprite.height())
                                    ? texture
                                    : scratch_->ScaledTexture(sdl_, texture, whole.w, whole.h);
            if (copy) {
                ApplyTint(copy, tint);
                SDL_RenderCopy(sdl_, copy, nullptr, &whole);
                ++drawCalls_;
                return;
            }
        }
        ApplyTint(texture, tint);
        SDL_RenderCopyExF(sdl_, texture, nullptr, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        ++drawCalls_;
        return;
    }
    // A turned rectangle (no shear) is one rotated copy; SDL does it faster than a textured mesh in software.
    const Affine2& m = quadToCanvas;
    const float width = std::hypot(m.a, m.b);
    const float height = std::hypot(m.c, m.d);
    if (width > 0.0f && height > 0.0f && std::abs(m.a * m.c + m.b * m.d) <= 1e-4f * width * height) {
        const Vector2 centre = Out(m.Apply({0.0f, 0.0f}));
        const float w = width * letterbox_.scale;
        const float h = height * letterbox_.scale;
        // Upright images have a negative determinant here (canvas y runs down).
        const bool mirrored = (m.a * m.d - m.b * m.c) > 0.0f;
        const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | ((mirrored != flipY) ? SDL_FLIP_VERTICAL : 0);
        double angle = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi;
        // In software a turn within a hundredth of a degree of a quarter degree is drawn at the quarter
        // degree: the float noise of a kept turn (a food's whole degrees), which moves with the sprite, then
        // makes no new turned copy, and the same turn of one picture is one copy. Other turns (the
        // character's) are drawn as they are; a coarser step changed the README's pictures by up to 7/255.
        if (scratch_->software) {
            const double steps = std::round(angle * 4.0);
            if (std::abs(angle * 4.0 - steps) < 0.04) angle = steps / 4.0;
        }
        SDL_Texture* copy = texture;
        SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
        if (scratch_->software) {
            const int iw = static_cast<int>(std::lround(w));
            const int ih = static_cast<int>(std::lround(h));
            if (iw <= 0 || ih <= 0) return;
            if (iw != sprite.width() || ih != sprite.height())
                if (SDL_Texture* scaled = scratch_->ScaledTexture(sdl_, texture, iw, ih)) copy = scaled;
            dst = {centre.x - static_cast<float>(iw) * 0.5f, centre.y - static_cast<float>(ih) * 0.5f,
                   static_cast<float>(iw), static_cast<float>(ih)};
            SDL_Point pad{};
            if (SDL_Texture* turnedCopy = scratch_->TurnedTexture(sdl_, copy, iw, ih, angle, flip, pad)) {
                // SDL truncates the rectangle it is given to whole pixels and puts the rotated pixels around
                // it.
                const SDL_Rect at{static_cast<int>(dst.x) - pad.x, static_cast<int>(dst.y) - pad.y,
                                  iw + 2 * pad.x, ih + 2 * pad.y};
                ApplyTint(turnedCopy, tint);
                SDL_RenderCopy(sdl_, turnedCopy, nullptr, &at);
                ++drawCalls_;
                return;
            }
        }
        ApplyTint(copy, tint);
        SDL_RenderCopyExF(sdl_, copy, nullptr, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
        ++drawCalls_;
        return;
    }
    const float u0 = flipX ? 1.0f : 0.0f;
    const float u1 = 1.0f - u0;
    const float v0 = flipY ? 1.0f : 0.0f;
    const float v1 = 1.0f - v0;
    const SDL_Color c = ToSdl(tint);
    auto& vs = scratch_->vertices;
    vs.clear();
    const auto put = [&](Vector2 q, float u, float v) {
        const Vector2 p = Out(quadToCanvas.Apply(q));
        vs.push_back({{p.x, p.y}, c, {u, v}});
    };
    put({-0.5f, 0.5f}, u0, v0);
    put({0.5f, 0.5f}, u1, v0);
    put({0.5f, -0.5f}, u1, v1);
    put({-0.5f, -0.5f}, u0, v1);
    scratch_->indices.assign({0, 1, 2, 0, 2, 3});
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    Geometry(texture, 4, 6);
}

void Renderer::DrawSprite(const Sprite& sprite, const Rect& dest, Color tint) {
    DrawTexture(sprite.texture(), dest, tint);
}

void Renderer::DrawTexture(SDL_Texture* texture, const Rect& dest, Color tint, const Rect* source) {
    ClearIfPending();
    if (!texture) return;
    const Vector2 a = Out({dest.x, dest.y});
    const SDL_FRect dst{a.x, a.y, dest.w * letterbox_.scale, dest.h * letterbox_.scale};
    if (scratch_->software && !source) {
        // The pixels SDL would fill: it cuts a copy's rectangle to whole pixels this way.
        const SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                             static_cast<int>(dst.h)};
        int width = 0;
        int height = 0;
        SDL_ScaleMode mode = SDL_ScaleModeNearest;
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
        SDL_GetTextureScaleMode(texture, &mode);
        if (whole.w <= 0 || whole.h <= 0) return;
        if ((whole.w != width || whole.h != height) && mode != SDL_ScaleModeNearest) {
            if (SDL_Texture* copy = scratch_->ScaledTexture(sdl_, texture, whole.w, whole.h)) {
                ApplyTint(copy, tint);
                SDL_RenderCopy(sdl_, copy, nullptr, &whole);
                ++drawCalls_;
                return;
            }
        }
    }
    ApplyTint(texture, tint);
    if (source) {
        const SDL_Rect src{static_cast<int>(source->x), static_cast<int>(source->y),
                           static_cast<int>(source->w), static_cast<int>(source->h)};
        SDL_RenderCopyF(sdl_, texture, &src, &dst);
    } else {
        SDL_RenderCopyF(sdl_, texture, nullptr, &dst);
    }
    ++drawCalls_;
}

// The texture's width and height count as canvas units, so at a letterbox scale of 2 a text 100
// wide covers 200 output pixels.
void Renderer::DrawText(const TextTexture& text, Vector2 topLeft, Color tint) {
    DrawTexture(text.texture,
                {topLeft.x, topLeft.y, static_cast<float>(text.width), static_cast<float>(text.height)},
                tint);
}

void Renderer::FillRect(const Rect& rect, Color color) {
    ClearIfPending();
    // SDL's own rectangle fill: the software renderer blends it in place, where two triangles would each
    // go through a temporary surface as big as the rectangle.
    const Vector2 a = Out({rect.x, rect.y});
    const SDL_FRect r{a.x, a.y, rect.w * letterbox_.scale, rect.h * letterbox_.scale};
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(sdl_, &r);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    ++drawCalls_;
}

void Renderer::FillVerticalGradient(const Rect& rect, Color top, Color bottom) {
    ClearIfPending();
    const SDL_Color a = ToSdl(top);
    const SDL_Color b = ToSdl(bottom);
    const int steps =
        std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
    // Whole output rows, so the bands meet without a gap or a seam.
    const Vector2 from = Out({rect.x, rect.y});
    const Vector2 to = Out({rect.x + rect.w, rect.y + rect.h});
    const int x0 = static_cast<int>(std::lround(from.x));
    const int x1 = static_cast<int>(std::lround(to.x));
    const int y0 = static_cast<int>(std::lround(from.y));
    const int y1 = static_cast<int>(std::lround(to.y));
    if (x1 <= x0 || y1 <= y0) return;
    const int bands = std::clamp(steps + 1, 1, y1 - y0);
    const bool opaque = a.a == 255 && b.a == 255;
    if (opaque) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    for (int i = 0; i < bands; ++i) {
        // Each band has the colour at its middle.
        const float t = bands == 1 ? 0.0f : (static_cast<float>(i) + 0.5f) / static_cast<float>(bands);
        const auto mix = [t](Uint8 p, Uint8 q) { return static_cast<Uint8>(std::lround(p + (q - p) * t)); };
        const int top0 = y0 + (y1 - y0) * i / bands;
        const int top1 = y0 + (y1 - y0) * (i + 1) / bands;
        const SDL_Rect band{x0, top0, x1 - x0, top1 - top0};
        SDL_SetRenderDrawColor(sdl_, mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
        SDL_RenderFillRect(sdl_, &band);
        ++drawCalls_;
    }
    if (opaque) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

void Renderer::FillRoundedRect(const Rect& rect, float cornerRadius, Color color) {
    ClearIfPending();
    // Three rectangles and four small corner fans. One fan over the whole shape would make the software
    // renderer test every pixel of each long thin triangle's box: a full-screen panel took 50 ms.
    const Vector2 a = Out({rect.x, rect.y});
    const Vector2 b = Out({rect.x + rect.w, rect.y + rect.h});
    const float x0 = std::round(a.x), y0 = std::round(a.y), x1 = std::round(b.x), y1 = std::round(b.y);
    const float r = std::min({std::round(cornerRadius * letterbox_.scale), std::floor((x1 - x0) * 0.5f),
                              std::floor((y1 - y0) * 0.5f)});
    if (r < 1.0f) {
        FillRect(rect, color);
        return;
    }
    const SDL_Color c = ToSdl(color);
    const SDL_FRect bands[3] = {{x0 + r, y0, x1 - x0 - 2.0f * r, r},
                                {x0, y0 + r, x1 - x0, y1 - y0 - 2.0f * r},
                                {x0 + r, y1 - r, x1 - x0 - 2.0f * r, r}};
    // Each corner is a fan around its own centre, so its straight sides lie exactly on the bands' edges.
    const int segments = SegmentsPerQuarter(r);
    const Vector2 centres[4] = {{x0 + r, y0 + r}, {x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}};
    const Vector2 axes[4] = {
        {-1.0f, 0.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};  // left, up, right, down
    constexpr float HALF_PI = 1.57079632679f;
    auto& vs = scratch_->vertices;
    auto& is = scratch_->indices;
    vs.clear();
    is.clear();
    for (int k = 0; k < 4; ++k) {
        // From axis k to axis k + 1, a quarter turn clockwise on screen.
        const Vector2 u = axes[k];
        const Vector2 v = axes[(k + 1) % 4];
        const int first = static_cast<int>(vs.size());
        vs.push_back({{centres[k].x, centres[k].y}, c, {0.0f, 0.0f}});
        for (int i = 0; i <= segments; ++i) {
            const float t = HALF_PI * static_cast<float>(i) / static_cast<float>(segments);
            const float cu = i == segments ? 0.0f : std::cos(t);
            const float sv = i == 0 ? 0.0f : std::sin(t);
            vs.push_back(
                {{centres[k].x + (u.x * cu + v.x * sv) * r, centres[k].y + (u.y * cu + v.y * sv) * r},
                 c,
                 {0.0f, 0.0f}});
        }
        for (int i = 0; i < segments; ++i) {
            is.push_back(first);
            is.push_back(first + 1 + i);
            is.push_back(first + 2 + i);
        }
    }
    if (scratch_->software) {
        // The bands and the corners' own pixels as rows, in one fill.
        auto& rows = scratch_->rows;
        rows.assign(std::begin(bands), std::end(bands));
        const SDL_Rect clip = OutputClip();
        bool all = true;
        auto& fan = scratch_->fan;
        for (int k = 0; k < 4 && all; ++k) {
            fan.clear();
            for (int i = 0; i <= segments + 1; ++i) {
                const SDL_FPoint p = vs[static_cast<std::size_t>(k * (segments + 2) + i)].position;
                fan.push_back({p.x, p.y});
            }
            all = scratch_->spans.Append(fan, false, c.a < 255, clip, rows);
        }
        if (all) {
            FillRows(color);
            return;
        }
    }
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectsF(sdl_, bands, 3);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    ++drawCalls_;
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    Geometry(nullptr, static_cast<int>(vs.size()), static_cast<int>(is.size()));
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

// Goes through FillShape, so the number of edge pieces follows the size on screen.
void Renderer::FillCircle(Vector2 centre, float radius, Color color) {
    FillShape(Shape{ShapeKind::Circle, {radius * 2.0f, radius * 2.0f}, 0.0f, 0.0f, {}},
              Affine2::Translation(centre), color);
}

void Renderer::FillPolygon(std::span<const Vector2> points, Color color) {
    ClearIfPending();
    auto& outline = scratch_->outline;
    outline.assign(points.begin(), points.end());
    for (Vector2& p : outline)
        p = Out(p);
    FillFan(color);
}

// Fills a rectangle around the segment, with square ends. From (0, 0) to (10, 0) at thickness 4, n
// is (0, 2) and the corners are (0, 2), (10, 2), (10, -2) and (0, -2). A zero length has no
// direction and would divide by zero.
void Renderer::DrawLine(Vector2 from, Vector2 to, float thickness, Color color) {
    const Vector2 d = to - from;
    const float length = d.Length();
    if (length <= 0.0f || thickness <= 0.0f) return;
    const Vector2 n = Vector2{-d.y, d.x} * (thickness * 0.5f / length);
    const Vector2 quad[4] = {from + n, to + n, to - n, from - n};
    FillPolygon(quad, color);
}

void Renderer::FillShape(const Shape& shape, const Affine2& localToCanvas, Color color) {
    ClearIfPending();
    auto& outline = scratch_->outline;
    if (shape.kind == ShapeKind::None) return;
    if (shape.kind == ShapeKind::Line) {
        const float half = shape.thickness * 0.5f;
        for (std::size_t i = 0; i + 1 < shape.points.size(); ++i) {
            const Vector2 a = shape.points[i];
            const Vector2 b = shape.points[i + 1];
            const Vector2 d = b - a;
            const float length = d.Length();
            if (length <= 0.0f) continue;
            // The stroke is built in local space so that the map scales and turns it like the rest of the
            // shape.
            const Vector2 n = Vector2{-d.y, d.x} * (half / length);
            outline.clear();
            for (Vector2 p : {a + n, b + n, b - n, a - n})
                outline.push_back(Out(localToCanvas.Apply(p)));
            FillFan(color);
        }
        return;
    }
    float arcRadius = 0.0f;
    if (shape.kind == ShapeKind::Circle) arcRadius = std::max(shape.size.x, shape.size.y) * 0.5f;
    if (shape.kind == ShapeKind::RoundedRectangle) arcRadius = shape.cornerRadius;
    const float pixelScale =
        std::sqrt(std::abs(localToCanvas.a * localToCanvas.d - localToCanvas.b * localToCanvas.c)) *
        letterbox_.scale;
    shape.BuildOutline(outline, SegmentsPerQuarter(arcRadius * pixelScale));
    for (Vector2& p : outline)
        p = Out(localToCanvas.Apply(p));
    FillFan(color);
}

SDL_Rect Renderer::OutputClip() const {
    SDL_Rect viewport{};
    SDL_RenderGetViewport(sdl_, &viewport);
    viewport.x = viewport.y = 0;  // drawing is in the viewport's own pixels
    if (SDL_RenderIsClipEnabled(sdl_) != SDL_TRUE) return viewport;
    SDL_Rect clip{};
    SDL_RenderGetClipRect(sdl_, &clip);
    SDL_Rect both{};
    if (!SDL_IntersectRect(&viewport, &clip, &both)) return {0, 0, 0, 0};
    return both;
}

void Renderer::FillRows(Color color) {
    const auto& rows = scratch_->rows;
    if (rows.empty()) return;
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    // SDL copies the rectangles of one call on its stack up to seven of them and into a new allocation
    // beyond.
    constexpr std::size_t CHUNK = 7;
    for (std::size_t i = 0; i < rows.size(); i += CHUNK)
        SDL_RenderFillRectsF(sdl_, rows.data() + i, static_cast<int>(std::min(CHUNK, rows.size() - i)));
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    ++drawCalls_;
}

void Renderer::FillFan(Color color) {
    const auto& outline = scratch_->outline;
    if (outline.size() < 3) return;
    Vector2 centre;
    for (Vector2 p : outline)
        centre += p;
    centre = centre / static_cast<float>(outline.size());
    if (scratch_->software) {
        // The same pixels as the triangles below, filled row by row: the software renderer tests every
        // pixel of each triangle's box, a hundred boxes for a disc.
        auto& fan = scratch_->fan;
        fan.clear();
        fan.push_back(centre);
        fan.insert(fan.end(), outline.begin(), outline.end());
        scratch_->rows.clear();
        if (scratch_->spans.Append(fan, true, ToSdl(color).a < 255, OutputClip(), scratch_->rows)) {
            FillRows(color);
            return;
        }
    }
    const SDL_Color c = ToSdl(color);
    auto& vs = scratch_->vertices;
    auto& is = scratch_->indices;
    vs.clear();
    is.clear();
    vs.push_back({{centre.x, centre.y}, c, {0.0f, 0.0f}});
    for (Vector2 p : outline)
        vs.push_back({{p.x, p.y}, c, {0.0f, 0.0f}});
    const int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i) {
        is.push_back(0);
        is.push_back(1 + i);
        is.push_back(1 + (i + 1) % n);
    }
    // Opaque triangles need no blending, and blended ones cost the software renderer a temporary surface
    // per triangle.
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    Geometry(nullptr, n + 1, n * 3);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

void Renderer::DrawGeometry(SDL_Texture* texture, std::span<const Vertex> vertices,
                            std::span<const int> indices) {
    ClearIfPending();
    auto& vs = scratch_->vertices;
    vs.clear();
    for (const Vertex& v : vertices) {
        const Vector2 p = Out(v.position);
        vs.push_back({{p.x, p.y}, ToSdl(v.color), {v.uv.x, v.uv.y}});
    }
    scratch_->indices.assign(indices.begin(), indices.end());
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    const bool opaque =
        !texture && std::all_of(vs.begin(), vs.end(), [](const SDL_Vertex& v) { return v.color.a == 255; });
    if (opaque) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    Geometry(texture, static_cast<int>(vs.size()), static_cast<int>(indices.size()));
    if (opaque) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

// Sends the first vertexCount vertices and indexCount indices in scratch_ to SDL, so both buffers
// must be filled beforehand.
void Renderer::Geometry(SDL_Texture* texture, int vertexCount, int indexCount) {
    if (vertexCount <= 0) return;
    if (!texture && scratch_->white) {
        // The white pixel is only worth using when blending is on; opaque fills have switched it
        // off and stay untextured.
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_GetRenderDrawBlendMode(sdl_, &blend);
        if (blend == SDL_BLENDMODE_BLEND) texture = scratch_->white;
    }
    // With nullptr SDL takes the vertices three at a time in order.
    const int* indices = indexCount > 0 ? scratch_->indices.data() : nullptr;
    SDL_RenderGeometry(sdl_, texture, scratch_->vertices.data(), vertexCount, indices, indexCount);
    ++drawCalls_;
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    ClearIfPending();
    width = letterbox_.width;
    height = letterbox_.height;
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const SDL_Rect area{letterbox_.x, letterbox_.y, width, height};
    return SDL_RenderReadPixels(sdl_, &area, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
}

Status Renderer::SaveScreenshot(const std::string& path) {
    std::vector<std::uint8_t> rgba;
    int w = 0;
    int h = 0;
    if (!ReadPixels(rgba, w, h)) return Fail(std::string("the frame cannot be read back: ") + SDL_GetError());
    // The surface points into rgba rather than copying it, so the vector must outlive it.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return Fail(std::string("no memory for the screenshot: ") + SDL_GetError());
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!ok) return Fail(path + ": cannot be written (" + IMG_GetError() + ")");
    return {};
}

}  // namespace engine

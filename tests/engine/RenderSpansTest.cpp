/*
 * Draws the same fan of triangles twice on a small software surface, once through
 * SDL_RenderGeometry and once as the rows that FanSpans::Append yields, and demands equal pixels.
 * Each round clears, draws one way and copies the surface, then clears and draws the other way.
 * Append may refuse a fan; Rows then draws nothing and the shape is passed over, so both tests
 * also count the shapes that did go by rows. The first test covers opaque shapes of several kinds,
 * the second blended ellipses under a clip.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "engine/Random.h"
#include "engine/RenderSpans.h"

using namespace engine;

namespace {

// A software renderer on a small surface, and the fans drawn on it both ways: SDL's triangles and the rows.
class SoftwareTarget : public ::testing::Test {
  protected:
    static constexpr int W = 96;
    static constexpr int H = 80;
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        white = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
        const Uint32 pixel = 0xffffffffu;
        SDL_UpdateTexture(white, nullptr, &pixel, 4);
        // With a texture, SDL_RenderGeometry takes the blend mode from the texture and not from
        // the renderer, so it must be set here for the blended triangles.
        SDL_SetTextureBlendMode(white, SDL_BLENDMODE_BLEND);
    }
    // Runs even when an assertion in SetUp failed, hence the null checks. The texture goes first
    // because destroying the renderer would free it too, and the surface goes last because the
    // renderer draws on it.
    void TearDown() override {
        if (white) SDL_DestroyTexture(white);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    void Clear() {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 20, 90, 160, 255);
        SDL_RenderClear(renderer);
    }
    // SDL queues draw calls, so without the flush the surface could still hold older pixels. The
    // copy takes the rows as lying end to end, W words each.
    std::vector<Uint32> Pixels() {
        SDL_RenderFlush(renderer);
        const auto* p = static_cast<const Uint32*>(surface->pixels);
        return {p, p + W * H};
    }
    // The fan as the renderer draws it: opaque triangles in place, blended ones textured with one white
    // pixel, as the game's renderer draws them.
    void Triangles(const std::vector<Vector2>& fan, bool closed, SDL_Color c) {
        std::vector<SDL_Vertex> vs;
        for (Vector2 p : fan)
            vs.push_back({{p.x, p.y}, c, {0.0f, 0.0f}});
        // Point 0 is the hub and the other n points are the rim. With n = 4 a closed fan gives
        // (0,1,2), (0,2,3), (0,3,4) and (0,4,1); an open one leaves out the last, which joins the
        // end to the start.
        std::vector<int> is;
        const int n = static_cast<int>(fan.size()) - 1;
        for (int i = 0; i < (closed ? n : n - 1); ++i)
            is.insert(is.end(), {0, 1 + i, 1 + (i + 1) % n});
        SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, c.a == 255 ? nullptr : white, vs.data(), static_cast<int>(vs.size()),
                           is.data(), static_cast<int>(is.size()));
    }
    bool Rows(const std::vector<Vector2>& fan, bool closed, SDL_Color c, const SDL_Rect& clip) {
        std::vector<SDL_FRect> rows;
        // On a refusal nothing has been drawn yet, so the caller may simply skip the shape. Append
        // is told whether the fan blends, since a pixel covered twice shows only then.
        if (!spans.Append(fan, closed, c.a < 255, clip, rows)) return false;
        SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectsF(renderer, rows.data(), static_cast<int>(rows.size()));
        return true;
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* white = nullptr;
    FanSpans spans;
};

// An ellipse's outline turned and placed anywhere, as the renderer's shapes give it; some cross the edges.
std::vector<Vector2> EllipseFan(Random& rng, int segments) {
    const Vector2 centre{rng.Range(-10.0f, 106.0f), rng.Range(-10.0f, 90.0f)};
    const Vector2 radii{rng.Range(0.3f, 40.0f), rng.Range(0.3f, 40.0f)};
    const float turn = rng.Range(0.0f, 6.3f);
    std::vector<Vector2> fan{centre};
    // The first rim point is not repeated at the end: four segments give 0, 90, 180 and 270
    // degrees, and the closed fan's last triangle joins 270 back to 0.
    for (int i = 0; i < segments; ++i) {
        const float t =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        const Vector2 p{radii.x * std::cos(t), radii.y * std::sin(t)};
        fan.push_back({centre.x + p.x * std::cos(turn) - p.y * std::sin(turn),
                       centre.y + p.x * std::sin(turn) + p.y * std::cos(turn)});
    }
    return fan;
}

}  // namespace

TEST_F(SoftwareTarget, RowsFillExactlyThePixelsOfTheRenderersOwnTriangles) {
    Random rng(17);
    const SDL_Rect everywhere{0, 0, W, H};
    int filled = 0;
    for (int shape = 0; shape < 3000; ++shape) {
        std::vector<Vector2> fan;
        bool closed = true;
        switch (shape % 4) {
            case 0:
            case 1:
                fan = EllipseFan(rng, 4 * (1 + shape % 24));
                break;
            case 2: {  // a thick line's quad, as DrawLine gives it
                const Vector2 a{rng.Range(-5.0f, 100.0f), rng.Range(-5.0f, 85.0f)};
                const Vector2 b{rng.Range(-5.0f, 100.0f), rng.Range(-5.0f, 85.0f)};
                const Vector2 d = b - a;
                const float length = std::max(d.Length(), 0.01f);
                // The line's direction turned by 90 degrees and scaled to half the thickness: d =
                // (3, 4) with half-width 2 gives (-4, 3) × 2/5 = (-1.6, 1.2). The floor on the
                // length avoids dividing by zero when both ends meet.
                const Vector2 n = Vector2{-d.y, d.x} * (rng.Range(0.2f, 6.0f) / length);
                fan = {(a + b) * 0.5f, a + n, b + n, b - n, a - n};
                break;
            }
            default: {  // a rounded rectangle's corner: a quarter disc fanned from its corner's centre
                closed = false;
                const Vector2 c{std::round(rng.Range(0.0f, 96.0f)), std::round(rng.Range(0.0f, 80.0f))};
                const float r = std::round(rng.Range(1.0f, 30.0f));
                const int segments = 2 + shape % 23;
                // Picks where the arc begins: 0 runs from left of the centre to above it, 1 from
                // above to the right, 2 from the right to below. Being open, the arc needs both
                // its ends, so the loop runs up to and including segments.
                const int quarter = shape % 3;
                fan.push_back(c);
                for (int i = 0; i <= segments; ++i) {
                    const float t =
                        std::numbers::pi_v<float> / 2.0f *
                        (static_cast<float>(quarter) + static_cast<float>(i) / static_cast<float>(segments));
                    fan.push_back({c.x - r * std::cos(t), c.y - r * std::sin(t)});
                }
            }
        }
        const SDL_Color colour{static_cast<Uint8>(shape * 37), static_cast<Uint8>(shape * 11), 200, 255};
        Clear();
        Triangles(fan, closed, colour);
        const std::vector<Uint32> expected = Pixels();
        Clear();
        if (!Rows(fan, closed, colour, everywhere)) continue;
        ++filled;
        ASSERT_EQ(Pixels(), expected) << "shape " << shape;
    }
    // Nearly every shape the renderer draws goes by rows; the rest fall back to the triangles.
    EXPECT_GT(filled, 2900);
}

TEST_F(SoftwareTarget, RowsKeepToTheClipAndBlendAsTheTrianglesDo) {
    Random rng(5);
    const SDL_Rect clip{13, 9, 51, 47};
    int filled = 0;
    for (int shape = 0; shape < 400; ++shape) {
        const std::vector<Vector2> fan = EllipseFan(rng, 48);
        // Alpha runs from 1 to 254, never 255, so each shape takes the blended path in both
        // Triangles and Rows.
        const SDL_Color colour{250, 120, static_cast<Uint8>(shape), static_cast<Uint8>(1 + shape % 254)};
        Clear();
        SDL_RenderSetClipRect(renderer, &clip);
        Triangles(fan, true, colour);
        const std::vector<Uint32> expected = Pixels();
        // SDL_RenderClear ignores the clip still set from the triangles, so the whole surface
        // starts afresh.
        Clear();
        SDL_RenderSetClipRect(renderer, &clip);
        const bool rows = Rows(fan, true, colour, clip);
        const std::vector<Uint32> actual = Pixels();
        SDL_RenderSetClipRect(renderer, nullptr);
        if (!rows) continue;  // triangles overlapping once cut to whole pixels: the renderer's own
        ++filled;
        ASSERT_EQ(actual, expected) << "shape " << shape;
    }
    EXPECT_GT(filled, 300);
}

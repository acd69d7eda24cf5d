/*
 * Checks the fitting of a convex polygon around the opaque pixels of an image, and the hull and
 * simplification functions on plain points. Most tests paint a small alpha mask from a predicate,
 * fit it and examine the polygon's corners, area and winding. The polygon is in sprite units: the
 * image spans -0.5 to 0.5 on both axes, with y pointing up while image rows run down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/physics/ConvexHull.h"

using namespace engine;

namespace {

// One alpha byte per pixel, row after row from the top, without padding.
struct Mask {
    int width;
    int height;
    std::vector<std::uint8_t> alpha;
};

Mask Paint(int width, int height, const std::function<bool(int x, int y)>& opaque) {
    Mask m{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (opaque(x, y)) m.alpha[static_cast<std::size_t>(y * width + x)] = 255;
    return m;
}

// The rows are tight, so the pitch equals the width. With threshold 0 every non-zero alpha counts
// as opaque.
std::vector<Vector2> Fit(const Mask& m, std::uint8_t threshold = 0) {
    return FitConvexHull(m.alpha.data(), m.width, m.height, m.width, threshold);
}

// Expects a counter-clockwise polygon: a negative cross product puts the point to the right of an
// edge, so outside. For the edge (0,0) to (1,0) the point (0.5,-1) gives -1. Points on an edge
// count as inside, and an empty polygon contains everything, so check its size first.
bool Contains(const std::vector<Vector2>& polygon, Vector2 p) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[(i + 1) % polygon.size()];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0.0f) return false;
    }
    return true;
}

void ExpectConvexCounterClockwise(const std::vector<Vector2>& polygon) {
    ASSERT_GE(polygon.size(), 3u);
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[(i + 1) % polygon.size()];
        const Vector2 c = polygon[(i + 2) % polygon.size()];
        // Strictly above zero, so a vertex in the middle of a straight side fails too. In the last
        // pass the printed number equals the size and means vertex 0.
        EXPECT_GT((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x), 0.0f) << "turn at vertex " << i + 1;
    }
}

TEST(FitConvexHull, AFullSquareGivesTheSpriteRectangle) {
    const auto hull = Fit(Paint(16, 16, [](int, int) { return true; }));
    ASSERT_EQ(hull.size(), 4u);
    ExpectConvexCounterClockwise(hull);
    // Corners must lie on the outer edges of the pixels. Pixel centres would give 7.5 / 16, about
    // 0.47, and a shape smaller than the sprite.
    for (const Vector2& v : hull) {
        EXPECT_FLOAT_EQ(std::fabs(v.x), 0.5f);
        EXPECT_FLOAT_EQ(std::fabs(v.y), 0.5f);
    }
    EXPECT_FLOAT_EQ(PolygonArea(hull), 1.0f);
}

TEST(FitConvexHull, ADiscBecomesAnOctagonCloseToTheCircle) {
    const int size = 109;  // the emoji sprite size
    const float c = size / 2.0f;
    const float r = 40.0f;
    const auto hull = Fit(Paint(size, size, [&](int x, int y) {
        const float dx = x + 0.5f - c;
        const float dy = y + 0.5f - c;
        return dx * dx + dy * dy <= r * r;
    }));
    ASSERT_EQ(hull.size(), 8u);
    ExpectConvexCounterClockwise(hull);
    const float rn = r / size;  // radius in sprite units
    for (const Vector2& v : hull) {
        // The slack of 1.5 pixels is there because a pixel whose centre is inside the disc can
        // have corners outside it.
        EXPECT_LE(v.Length(), rn + 1.5f / size) << "no vertex outside the disc";
        EXPECT_GE(v.Length(), rn * 0.9f);
    }
    // Area of a regular octagon inscribed in the circle, about 0.381 here against 0.423 for the
    // full disc. The fit may lose at most 5 percent of it.
    const float regularOctagon = 2.0f * std::sqrt(2.0f) * rn * rn;
    EXPECT_GT(PolygonArea(hull), 0.95f * regularOctagon);
}

TEST(FitConvexHull, AnLShapeIsCutAcrossItsMissingCorner) {
    // Left half and bottom half of the image; the top-right quarter is empty.
    const auto hull = Fit(Paint(20, 20, [](int x, int y) { return x < 10 || y >= 10; }));
    // The cut runs from (0, 0.5) to (0.5, 0), the line x + y = 0.5. The point (0.2, 0.2) sums to
    // 0.4 and is inside; (0.4, 0.4) sums to 0.8 and is outside.
    ASSERT_EQ(hull.size(), 5u);
    ExpectConvexCounterClockwise(hull);
    EXPECT_TRUE(Contains(hull, {-0.45f, 0.45f})) << "top-left, painted";
    EXPECT_TRUE(Contains(hull, {0.45f, -0.45f})) << "bottom-right, painted";
    EXPECT_TRUE(Contains(hull, {0.2f, 0.2f})) << "inside the diagonal";
    EXPECT_FALSE(Contains(hull, {0.4f, 0.4f})) << "the empty corner beyond the diagonal";
}

TEST(FitConvexHull, NothingToFitGivesNoPolygon) {
    EXPECT_TRUE(Fit(Paint(8, 8, [](int, int) { return false; })).empty());
    EXPECT_TRUE(Fit(Paint(8, 8, [](int, int) { return true; }), 255).empty())
        << "alpha must be above the threshold";
    EXPECT_TRUE(FitConvexHull(nullptr, 8, 8, 8, 0).empty());
    std::vector<std::uint8_t> row(8, 255);
    EXPECT_TRUE(FitConvexHull(row.data(), 8, 1, 4, 0).empty()) << "a pitch shorter than a row";
    EXPECT_TRUE(FitConvexHull(row.data(), 0, 1, 8, 0).empty());
}

TEST(FitConvexHull, ReadsTheAlphaOfPaddedRgbaRows) {
    // A 4×4 RGBA image, opaque only in its right half, rows padded to 20 bytes; alpha is byte 3 of a pixel.
    const int pitch = 20;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pitch * 4), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* px = &rgba[static_cast<std::size_t>(y * pitch + x * 4)];
            px[0] = 200;  // colour bytes must not count
            px[3] = x >= 2 ? 128 : 10;
        }
    // Starts at the first alpha byte and steps 4 bytes per pixel. Threshold 64 separates 10 from
    // 128, so columns 2 and 3 remain: x from 0 to 0.5 over the full height.
    const auto hull = FitConvexHull(rgba.data() + 3, 4, 4, pitch, 64, 4);
    ASSERT_EQ(hull.size(), 4u);
    for (const Vector2& v : hull)
        EXPECT_TRUE(v.x == 0.0f || v.x == 0.5f) << v.x;
    EXPECT_FLOAT_EQ(PolygonArea(hull), 0.5f);
}

TEST(ConvexHull, DropsInnerAndCollinearPointsAndSimplifiesToTheLimit) {
    // Holds a repeated corner, a point on the bottom side and one in the middle; none of them may
    // survive.
    const auto square = ConvexHull({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {0, 0}});
    EXPECT_EQ(square.size(), 4u);
    EXPECT_FLOAT_EQ(PolygonArea(square), 4.0f);

    // 40 steps of about 2π / 40 go once round the unit circle. Every point is a corner of the
    // hull, so the simplification has to bring 40 down to 8.
    std::vector<Vector2> ring;
    for (int i = 0; i < 40; ++i)
        ring.push_back({std::cos(i * 0.157079f), std::sin(i * 0.157079f)});
    const auto simplified = SimplifyConvexPolygon(ConvexHull(ring), 8);
    EXPECT_EQ(simplified.size(), 8u);
    ExpectConvexCounterClockwise(simplified);
}

}  // namespace

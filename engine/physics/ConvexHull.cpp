/*
 * Turns an alpha mask into a convex polygon with few vertices. FitConvexHull collects pixel
 * corners, ConvexHull wraps them counter-clockwise, and SimplifyConvexPolygon removes vertices
 * until the limit is met. The result lies in a unit square centred on the origin with y up,
 * whatever the image size.
 */
#include "engine/physics/ConvexHull.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Twice the signed area of the triangle o, a, b: positive when the path turns left.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

std::vector<Vector2> ConvexHull(std::vector<Vector2> points) {
    std::sort(points.begin(), points.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // Two distinct points or fewer come back as they are. Longer input on one line, such as (0,0),
    // (1,1), (2,2), is reduced to its two end points further down.
    if (points.size() < 3) return points;

    // Andrew's monotone chain; popping on cross <= 0 drops collinear vertices too.
    std::vector<Vector2> hull(2 * points.size());
    std::size_t k = 0;
    for (const Vector2& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0.0f)
            --k;
        hull[k++] = p;
    }
    // Keeps the second pass from popping the rightmost point, which ends the lower chain.
    const std::size_t lowerSize = k + 1;
    for (std::size_t i = points.size() - 1; i-- > 0;) {
        while (k >= lowerSize && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0f)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);  // the last point repeats the first
    return hull;
}

std::vector<Vector2> SimplifyConvexPolygon(std::vector<Vector2> polygon, int maxVertices) {
    const std::size_t limit = static_cast<std::size_t>(std::max(3, maxVertices));
    while (polygon.size() > limit) {
        const std::size_t n = polygon.size();
        std::size_t best = 0;
        float bestLoss = INFINITY;
        for (std::size_t i = 0; i < n; ++i) {
            // Twice the area of the corner cut off by dropping vertex i; the smallest goes. The
            // polygon can only shrink, so it may no longer cover every input point.
            const float loss = std::fabs(Cross(polygon[(i + n - 1) % n], polygon[i], polygon[(i + 1) % n]));
            if (loss < bestLoss) {
                bestLoss = loss;
                best = i;
            }
        }
        polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return polygon;
}

// Shoelace sum: positive for counter-clockwise order, negative for clockwise, zero below three
// vertices.
float PolygonArea(const std::vector<Vector2>& polygon) {
    float twice = 0.0f;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return 0.5f * twice;
}

std::vector<Vector2> FitConvexHull(const std::uint8_t* alpha, int width, int height, int rowPitch,
                                   std::uint8_t threshold, int pixelStride, int maxVertices) {
    // The last pixel needs just one byte, so alpha may point at a channel inside a pixel: width 4
    // and stride 4 need a pitch of at least 13.
    if (!alpha || width <= 0 || height <= 0 || pixelStride <= 0 || rowPitch < (width - 1) * pixelStride + 1)
        return {};

    // The outer corners of the leftmost and rightmost passing pixel of each row hold the whole hull.
    std::vector<Vector2> corners;
    corners.reserve(static_cast<std::size_t>(height) * 4);
    const float sx = 1.0f / static_cast<float>(width);
    const float sy = 1.0f / static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = alpha + static_cast<std::ptrdiff_t>(y) * rowPitch;
        int left = -1;
        int right = -1;
        for (int x = 0; x < width; ++x) {
            if (row[static_cast<std::ptrdiff_t>(x) * pixelStride] > threshold) {
                if (left < 0) left = x;
                right = x;
            }
        }
        if (left < 0) continue;
        const float top = 0.5f - static_cast<float>(y) * sy;
        const float bottom = 0.5f - static_cast<float>(y + 1) * sy;
        const float l = static_cast<float>(left) * sx - 0.5f;
        // The + 1 reaches the pixel's far edge: pixels 1 to 2 of a width of 4 span -0.25 to 0.25.
        const float r = static_cast<float>(right + 1) * sx - 0.5f;
        corners.insert(corners.end(), {{l, top}, {l, bottom}, {r, top}, {r, bottom}});
    }
    if (corners.empty()) return {};
    return SimplifyConvexPolygon(ConvexHull(std::move(corners)), maxVertices);
}

}  // namespace engine

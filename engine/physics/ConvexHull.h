#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {

/// Box2D's limit on the vertices of one polygon.
inline constexpr int MAX_POLYGON_VERTICES = 8;

/// Convex hull of `points`, counter-clockwise, without repeated or collinear vertices. Fewer than three
/// distinct points come back as they are (deduplicated).
std::vector<Vector2> ConvexHull(std::vector<Vector2> points);

/// Removes vertices of a counter-clockwise convex polygon until at most `maxVertices` remain, each time the
/// one whose removal loses the least area. The result lies inside the input.
std::vector<Vector2> SimplifyConvexPolygon(std::vector<Vector2> polygon,
                                           int maxVertices = MAX_POLYGON_VERTICES);

/// Signed area of a polygon (positive when counter-clockwise).
float PolygonArea(const std::vector<Vector2>& polygon);

/// The convex outline of the pixels whose alpha is above `threshold`, for a collider that follows a sprite's
/// real shape. `alpha` points at the alpha byte of pixel (0, 0); pixel (x, y) is at
/// `alpha[y * rowPitch + x * pixelStride]` (rows top to bottom; pass stride 4 for RGBA8888 data).
/// The result is in normalized sprite coordinates: the sprite's rectangle is [-0.5, 0.5] × [-0.5, 0.5],
/// centred, y up, so multiplying by the sprite's world size gives collider points. Counter-clockwise, at most
/// `maxVertices` vertices. Empty when no pixel passes or the dimensions make no image.
std::vector<Vector2> FitConvexHull(const std::uint8_t* alpha, int width, int height, int rowPitch,
                                   std::uint8_t threshold, int pixelStride = 1,
                                   int maxVertices = MAX_POLYGON_VERTICES);

}  // namespace engine

#include "engine/RenderSpans.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {
namespace {

// The renderer's own arithmetic: a vertex is cut to a whole pixel and doubled, so a pixel's centre is an
// odd number and never on a vertex; a pixel is in a triangle when each edge's cross product, plus the
// top-left rule's bias, is not negative.
struct Point {
    long long x;
    long long y;
};

long long Cross(Point a, Point b, Point p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool TopLeft(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

long long FloorDiv(long long a, long long b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// One edge of a triangle: for the pixel row y, the pixels inside it are those with k(y) + mul * x >= 0.
struct Edge {
    Point a;
    long long dx = 0;
    long long dy = 0;
    long long mul = 0;
    long long turn = 0;
    long long bias = 0;
    long long firstRow = 0;
    long long endRow = 0;

    Edge(Point from, Point to, bool clockwise) : a(from), dx(to.x - from.x), dy(to.y - from.y) {
        turn = clockwise ? 1 : -1;
        bias = TopLeft(from, to, clockwise) ? 0 : -1;
        mul = -2 * turn * dy;
        // A row's centre is inside the edge's height when the row lies between its ends (ends are even).
        firstRow = std::min(from.y, to.y) / 2;
        endRow = std::max(from.y, to.y) / 2;
    }
    // Narrows [left, right] to the pixels of row y inside this edge.
    void Narrow(long long y, long long& left, long long& right) const {
        if (dy == 0 || y < firstRow || y >= endRow) return;  // a level edge lies between rows' centres
        const long long k = turn * (dx * (2 * y + 1 - a.y) - dy * (1 - a.x)) + bias;
        if (mul > 0)
            left = std::max(left, -FloorDiv(k, mul));
        else
            right = std::min(right, FloorDiv(k, -mul));
    }
};

}  // namespace

bool FanSpans::Append(std::span<const Vector2> fan, bool closed, bool blended, const SDL_Rect& clip,
                      std::vector<SDL_FRect>& out) {
    if (fan.size() < 3) return false;
    if (clip.w <= 0 || clip.h <= 0) return true;
    long long top = LLONG_MAX;
    long long bottom = LLONG_MIN;
    for (Vector2 p : fan) {
        if (!(std::abs(p.x) < 1e7f && std::abs(p.y) < 1e7f)) return false;
        top = std::min<long long>(top, static_cast<int>(p.y));
        bottom = std::max<long long>(bottom, static_cast<int>(p.y));
    }
    const long long firstRow = std::max<long long>(top, clip.y);
    const long long endRow = std::min<long long>(bottom, static_cast<long long>(clip.y) + clip.h);
    if (firstRow >= endRow) return true;
    const auto rows = static_cast<std::size_t>(endRow - firstRow);
    pieces_.resize(rows * PIECES);
    counts_.assign(rows, 0);
    const auto fixed = [](Vector2 p) {
        return Point{2LL * static_cast<int>(p.x), 2LL * static_cast<int>(p.y)};
    };
    const Point c = fixed(fan[0]);
    const std::size_t n = fan.size() - 1;
    const std::size_t triangles = closed ? n : n - 1;
    long long filled = 0;  // pixels the triangles fill, counted once per triangle
    for (std::size_t i = 0; i < triangles; ++i) {
        const Point p = fixed(fan[1 + i]);
        const Point q = fixed(fan[1 + (i + 1) % n]);
        const long long area = Cross(c, p, q);
        if (area == 0) continue;  // the renderer draws nothing of a flat triangle
        const bool clockwise = area > 0;
        const Edge edges[3] = {{p, q, clockwise}, {q, c, clockwise}, {c, p, clockwise}};
        const long long from = std::max(std::min({c.y, p.y, q.y}) / 2, firstRow);
        const long long to = std::min(std::max({c.y, p.y, q.y}) / 2, endRow);
        for (long long y = from; y < to; ++y) {
            long long left = clip.x;
            long long right = static_cast<long long>(clip.x) + clip.w - 1;
            for (const Edge& e : edges)
                e.Narrow(y, left, right);
            if (left > right) continue;
            filled += right - left + 1;
            // Triangles come in turn around the centre, so a row's new piece mostly touches its last one.
            const auto row = static_cast<std::size_t>(y - firstRow);
            Piece* ps = &pieces_[row * PIECES];
            int& count = counts_[row];
            const int l = static_cast<int>(left);
            const int r = static_cast<int>(right);
            if (count > 0 && l <= ps[count - 1].right + 1 && r >= ps[count - 1].left - 1) {
                ps[count - 1].left = std::min(ps[count - 1].left, l);
                ps[count - 1].right = std::max(ps[count - 1].right, r);
            } else if (count < PIECES) {
                ps[count++] = {l, r};
            } else {
                return false;
            }
        }
    }
    // Each row's pieces joined, then rows into rectangles; rows alike one under another are one rectangle.
    const std::size_t start = out.size();
    long long covered = 0;
    bool open = false;
    for (std::size_t row = 0; row < rows; ++row) {
        Piece* ps = &pieces_[row * PIECES];
        int count = counts_[row];
        std::sort(ps, ps + count, [](const Piece& a, const Piece& b) { return a.left < b.left; });
        int joined = 0;
        for (int k = 0; k < count; ++k) {
            if (joined > 0 && ps[k].left <= ps[joined - 1].right + 1)
                ps[joined - 1].right = std::max(ps[joined - 1].right, ps[k].right);
            else
                ps[joined++] = ps[k];
        }
        const float y = static_cast<float>(firstRow + static_cast<long long>(row));
        if (joined != 1) open = false;
        for (int k = 0; k < joined; ++k) {
            covered += ps[k].right - ps[k].left + 1;
            const float x = static_cast<float>(ps[k].left);
            const float w = static_cast<float>(ps[k].right - ps[k].left + 1);
            if (joined == 1 && open && out.back().x == x && out.back().w == w &&
                out.back().y + out.back().h == y) {
                out.back().h += 1.0f;
            } else {
                out.push_back({x, y, w, 1.0f});
            }
        }
        open = joined == 1;
    }
    if (blended && covered != filled) {  // overlapping triangles: blended twice by the renderer
        out.resize(start);
        return false;
    }
    return true;
}

}  // namespace engine

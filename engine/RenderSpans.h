#pragma once

#include <SDL_rect.h>

#include <span>
#include <vector>

#include "engine/Math.h"

namespace engine {

/// The pixels SDL's software renderer fills for a one-colour triangle fan, as whole-pixel rectangles: the
/// same pixels, filled as rows instead of triangle by triangle (the renderer tests every pixel of each
/// triangle's box; a disc of a hundred triangles costs it several times more than its rows). `fan[0]` is the
/// fan's centre and the rest its outline in output pixels, the triangles (centre, i, i + 1); a closed fan
/// also has the one from the last outline point back to the first. Rows outside `clip` are left out.
/// False (nothing appended) where the rows would not give the same picture: a row in more than a few pieces,
/// or, for a blended fill, triangles that overlap (the renderer blends each on its own); the caller draws the
/// triangles themselves then.
class FanSpans {
  public:
    bool Append(std::span<const Vector2> fan, bool closed, bool blended, const SDL_Rect& clip,
                std::vector<SDL_FRect>& out);

  private:
    static constexpr int PIECES = 6;  // a row's pieces at most
    struct Piece {
        int left;
        int right;  // inclusive
    };
    std::vector<Piece> pieces_;  // PIECES a row
    std::vector<int> counts_;
};

}  // namespace engine

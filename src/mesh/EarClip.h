// Triangulation of one long simple loop in the xy plane by ear clipping, for the
// caps of cuts whose outline has many thousand corners: the tessellator's sweep
// keeps its active edges in a list and slows down with every spike a sweep line
// crosses, while a clipped ear only looks at the corners near it.
//
// Every triangle uses the loop's own corners (no point is added, none left out,
// so the cap meets the cut walls edge for edge) and runs the way the loop runs.
#pragma once

#include "geometry/legacy/Point3d.h"

#include <array>
#include <cstddef>
#include <vector>

namespace EarClip {

// Whether the closed loop (its last corner joins its first; no corner repeated)
// is simple: no two edges meet except neighbours at their shared corner, and no
// edge doubles back along the one before it. Corners are compared in x and y.
bool isSimple(const std::vector<Point3d<double>>& loop);

// The loop's triangles as corner indices, each in the loop's direction; false
// (and `triangles` undefined) when the loop has fewer than three corners, is not
// simple, has no area, or clipping finds no ear (rounding on a loop that is
// nearly degenerate), so that the caller can fall back on the tessellator.
bool triangulate(const std::vector<Point3d<double>>& loop, std::vector<std::array<int, 3>>* triangles);
// The same for the loop of `n` corners starting at `loop`.
bool triangulate(const Point3d<double>* loop, size_t n, std::vector<std::array<int, 3>>* triangles);

} // namespace EarClip

// The relief of a mesh: its height field seen straight down from the top face
// or straight up from the bottom, one sample per cell, the highest surface kept.
#include "mesh/StlShape.h"

#include "mesh/MeshProgress.h"
#include "patterns/Pattern.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Scaled heights run 0 .. 16383 above the floor level 1.
constexpr double ZLevels = 16383.0;

void refuse(double w, double h)
{
    // The sizes stay doubles: a NaN or a huge extent has no int to show.
    qWarning("StlShape::makePattern: refusing degenerate/oversize pattern (%.0f x %.0f); check the model's "
             "units/scale",
             w, h);
}

// The side of the edge a -> b on which p lies: the 2-D cross product of the
// edge direction with the vector from a to p.
inline double side(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Whether a sample's side matches the triangle's; a zero on either side matches,
// so a triangle holds its edges and corners.
inline bool sameSide(double triangle, double sample)
{
    return triangle > 0 ? sample >= 0 : (triangle < 0 ? sample <= 0 : true);
}

} // namespace

bool StlShape::patternGridSize(double dx, double dy, double dz, double cellsPerUnit, double* width, double* height)
{
    // In double first: an int conversion of a NaN or of 1e30 cells is
    // undefined, and the product must be judged before anything is allocated.
    const double w = std::ceil(dx * cellsPerUnit);
    const double h = std::ceil(dy * cellsPerUnit);
    *width = w;
    *height = h;
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(dz))
        return false;
    if (w < 1 || h < 1 || !(dx > 0) || !(dy > 0) || !(dz > 0))
        return false;
    return w * h <= MaxPatternCells;
}

Pattern StlShape::makePattern(PatternFace face, double resolution, double unitScale, bool keepHeights,
                              MeshProgress* progress, bool floorRim, bool fullDepth)
{
    if (face != TopFace && face != BottomFace)
        return Pattern();
    // Face 0: row 0 holds the largest y, the far side seen from above. Face 3:
    // z negated, which with the same row order is the view from below with x
    // still to the right.
    TransformMatrix mirror;
    mirror.factory(face == TopFace ? TransformMatrix::FlipY : TransformMatrix::FlipZ);
    transform(mirror);

    const double dx = maxX - minX, dy = maxY - minY, dz = maxZ - minZ;
    double wD = 0, hD = 0;
    if (!patternGridSize(dx, dy, dz, resolution / unitScale, &wD, &hD) || !hasFiniteExtents()) {
        refuse(wD, hD);
        return Pattern();
    }
    int W = int(wD), H = int(hD);

    std::vector<float> grid(size_t(W) * size_t(H), 0.0f);
    const double sx = (W - 1) / dx, sy = (H - 1) / dy, sz = ZLevels / dz;
    const int step = progressStep(progress);
    int pending = 0;
    double maxCell = 0;

    for (const StlFile::Facet& facet : std::as_const(facets)) {
        double px[3], py[3], pz[3];
        for (int k = 0; k < 3; ++k) {
            px[k] = (facet.vertex[k].x - minX) * sx;
            py[k] = (facet.vertex[k].y - minY) * sy;
            pz[k] = (facet.vertex[k].z - minZ) * sz;
        }
        // The plane nx x + ny y + nz z + nd = 0 through the three, unit normal.
        const double ux = px[1] - px[0], uy = py[1] - py[0], uz = pz[1] - pz[0];
        const double vx = px[2] - px[0], vy = py[2] - py[0], vz = pz[2] - pz[0];
        double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (!(length > 0))
            continue;
        nx /= length;
        ny /= length;
        nz /= length;
        // Seen edge-on (a wall), or without area: nothing to see from above.
        if (std::fabs(nz) < 1e-9)
            continue;
        const double nd = -(nx * px[0] + ny * py[0] + nz * pz[0]);

        const double s0 = side(px[0], py[0], px[1], py[1], px[2], py[2]);
        const double s1 = side(px[1], py[1], px[2], py[2], px[0], py[0]);
        const double s2 = side(px[2], py[2], px[0], py[0], px[1], py[1]);

        const int i0 = std::max(0, int(std::floor(std::min({px[0], px[1], px[2]}))));
        const int i1 = std::min(W - 1, int(std::ceil(std::max({px[0], px[1], px[2]}))));
        const int j0 = std::max(0, int(std::floor(std::min({py[0], py[1], py[2]}))));
        const int j1 = std::min(H - 1, int(std::ceil(std::max({py[0], py[1], py[2]}))));
        const double invNz = 1.0 / nz;
        for (int j = j0; j <= j1; ++j) {
            float* row = grid.data() + size_t(j) * size_t(W);
            for (int i = i0; i <= i1; ++i) {
                if (!sameSide(s0, side(px[0], py[0], px[1], py[1], i, j)) ||
                    !sameSide(s1, side(px[1], py[1], px[2], py[2], i, j)) ||
                    !sameSide(s2, side(px[2], py[2], px[0], py[0], i, j)))
                    continue;
                const double v = std::max(1.0, 1.0 - (nx * i + ny * j + nd) * invNz);
                // Ties leave the cell: the first facet of equal height stays.
                if (v > row[i]) {
                    const float stored = float(std::min(v, double(PatternTop)));
                    row[i] = stored;
                    if (stored > maxCell)
                        maxCell = stored;
                }
            }
        }
        if (progress && ++pending >= step) {
            stepProgress(progress, pending);
            pending = 0;
            if (progress->wasCanceled())
                return Pattern();
        }
    }
    if (progress) {
        stepProgress(progress, pending);
        if (progress->wasCanceled())
            return Pattern();
    }
    // Nothing seen from this face (walls only, slivers between samples): no
    // relief, and no rise to divide out.
    if (maxCell <= 0) {
        refuse(W, H);
        return Pattern();
    }

    if (floorRim) {
        std::vector<float> grown(size_t(W + 2) * size_t(H + 2), 0.0f);
        for (int j = 0; j < H; ++j)
            std::copy_n(grid.data() + size_t(j) * W, W, grown.data() + size_t(j + 1) * (W + 2) + 1);
        grid.swap(grown);
        grown = std::vector<float>();
        W += 2;
        H += 2;
        // Uncovered cells stay uncovered, so the order of the pass does not matter.
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i) {
                float& cell = grid[size_t(j) * W + i];
                if (cell == 0.0f)
                    continue;
                const bool outline = i == 0 || j == 0 || i == W - 1 || j == H - 1 || grid[size_t(j) * W + i - 1] == 0 ||
                                     grid[size_t(j) * W + i + 1] == 0 || grid[size_t(j - 1) * W + i] == 0 ||
                                     grid[size_t(j + 1) * W + i] == 0;
                if (outline)
                    cell = 1.0f;
            }
    }

    Pattern pattern(QStringLiteral("Face%1").arg(int(face)), W, H, keepHeights ? grid.data() : nullptr, 0, 0, 0,
                    0, 0);
    pattern.setRise(float(((maxZ - minZ) / unitScale * double(PatternTop)) / maxCell));
    if (pattern.body)
        pattern.body->fullDepth = fullDepth;
    return pattern;
}

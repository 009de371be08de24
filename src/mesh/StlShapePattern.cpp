// The relief of a mesh: its height field seen straight down from the top face
// or straight up from the bottom, one sample per cell, the highest surface kept.
#include "mesh/StlShape.h"

#include "mesh/MeshProgress.h"
#include "patterns/Pattern.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>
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

} // namespace

bool StlShape::patternGridSize(double dx, double dy, double dz, double cellsPerUnit, double* width,
                               double* height)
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
    // The rise is kept as a float: a depth beyond what one holds (only a
    // hostile file's z comes near) would be an infinite rise.
    if (!(dz / unitScale * double(PatternTop) <= double(std::numeric_limits<float>::max()))) {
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
        // The plane nx x + ny y + nz z + nd = 0 through the three. The height
        // divides by nz, so the normal's length drops out and is never taken:
        // the edge-on test of the unit normal, |nz| < 1e-9, is made squared.
        const double ux = px[1] - px[0], uy = py[1] - py[0], uz = pz[1] - pz[0];
        const double vx = px[2] - px[0], vy = py[2] - py[0], vz = pz[2] - pz[0];
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length2 = nx * nx + ny * ny + nz * nz;
        // Seen edge-on (a wall), or without area: nothing to see from above.
        if (!(length2 > 0) || nz * nz < 1e-18 * length2)
            continue;
        const double invNz = 1.0 / nz;
        // v = 1 - (nx i + ny j + nd) / nz = c + a i + b j.
        const double a = -nx * invNz, b = -ny * invNz;
        const double c = 1.0 + (nx * px[0] + ny * py[0] + nz * pz[0]) * invNz;

        // The side of an edge a -> b on which a point p lies is the 2-D cross
        // product (b - a) x (p - a). Each edge is taken from the lower of its
        // two ends (by x, then y) whichever way the facet runs, so the facets
        // that share an edge compute the same numbers for a sample, and a
        // sample on the edge is never lost between them to rounding. As
        // (b - a) x (p - a) = ex py - ey px + k, its terms are negated where
        // the triangle lies on the negative side (exact, so zeros stay zeros):
        // a sample is covered when all three are >= 0, a zero counting as a
        // match, so a triangle holds its edges and corners.
        double ex[3], ey[3], ek[3];
        bool sliver = false;
        for (int e = 0; e < 3; ++e) {
            int from = e, to = (e + 1) % 3;
            const int opposite = (e + 2) % 3;
            if (px[to] < px[from] || (px[to] == px[from] && py[to] < py[from]))
                std::swap(from, to);
            ex[e] = px[to] - px[from];
            ey[e] = py[to] - py[from];
            ek[e] = ey[e] * px[from] - ex[e] * py[from];
            const double triangle = ex[e] * py[opposite] - ey[e] * px[opposite] + ek[e];
            if (triangle < 0) {
                ex[e] = -ex[e];
                ey[e] = -ey[e];
                ek[e] = -ek[e];
            } else if (!(triangle > 0)) {
                sliver = true;
            }
        }
        // A corner on the opposite edge after rounding: no area to sample.
        if (sliver)
            continue;

        // The samples of the triangle's box: none outside it can be covered.
        const int i0 = std::max(0, int(std::ceil(std::min({px[0], px[1], px[2]}))));
        const int i1 = std::min(W - 1, int(std::floor(std::max({px[0], px[1], px[2]}))));
        const int j0 = std::max(0, int(std::ceil(std::min({py[0], py[1], py[2]}))));
        const int j1 = std::min(H - 1, int(std::floor(std::max({py[0], py[1], py[2]}))));
        for (int j = j0; j <= j1; ++j) {
            float* row = grid.data() + size_t(j) * size_t(W);
            const double r0 = ex[0] * j + ek[0], r1 = ex[1] * j + ek[1], r2 = ex[2] * j + ek[2];
            const double rowHeight = c + b * j;
            for (int i = i0; i <= i1; ++i) {
                const double x = i;
                const bool covered = (r0 - ey[0] * x >= 0) & (r1 - ey[1] * x >= 0) & (r2 - ey[2] * x >= 0);
                if (!covered)
                    continue;
                const double v = std::max(1.0, rowHeight + a * x);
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
                const bool outline = i == 0 || j == 0 || i == W - 1 || j == H - 1 ||
                                     grid[size_t(j) * W + i - 1] == 0 || grid[size_t(j) * W + i + 1] == 0 ||
                                     grid[size_t(j - 1) * W + i] == 0 || grid[size_t(j + 1) * W + i] == 0;
                if (outline)
                    cell = 1.0f;
            }
    }

    Pattern pattern(QStringLiteral("Face%1").arg(int(face)), W, H, keepHeights ? grid.data() : nullptr, 0, 0,
                    0, 0, 0);
    pattern.setRise(float(((maxZ - minZ) / unitScale * double(PatternTop)) / maxCell));
    if (pattern.body)
        pattern.body->fullDepth = fullDepth;
    return pattern;
}

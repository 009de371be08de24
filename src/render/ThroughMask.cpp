// The through-mask, the small-hole filter and the smoothing of a face.
#include "render/ThroughMask.h"

#include "render/RasterTools.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ThroughMask {

namespace {

// Stands for a distance not yet known. It leaves room for the dearest step: 65520 + 11 still fits
// a quint16.
constexpr quint16 Far = 65520;

// The mask has one mark per front cell. Anything but Solid counts as open in the hole filter, and
// only Through is cut to -1 at the end. Visited exists during the flood fill alone and goes back
// to Solid after it.
enum Mark : unsigned char { Solid = 0, Through = 2, Dropped = 3, Visited = 4, Scrap = 5 };

// Converts a bit's width in inches to a radius in units. No bit, or a laser, gives 0, which
// minToolRadiusUnits skips, so a laser never becomes the smallest tool.
double halfWidth(const Board& board, const Bit* bit)
{
    if (!bit || bit->description.toolType == Bit::Laser)
        return 0;
    return bit->width() * board.unitsPerInch() * 0.5;
}

} // namespace

double minToolRadiusUnits(const Board& board)
{
    // Zero means that no tool has been found yet, and it is also the result when none has a width;
    // applyThroughMask then runs no hole filter.
    double best = 0;
    auto consider = [&](const Bit* bit) {
        const double r = halfWidth(board, bit);
        if (r > 0 && (best == 0 || r < best))
            best = r;
    };
    consider(board.patternBit());
    consider(board.roughBit());
    for (const QList<Carving*>& list : board.renderLists)
        for (const Carving* c : list) {
            const Cut* cut = c->currentCut ? c->currentCut : c->defaultCut;
            if (!cut)
                continue;
            consider(cut->bit);
            consider(cut->cutBit);
        }
    return best;
}

// Replaces each non-zero cell by its approximate distance to the nearest zero cell, in fifths of a
// cell: 5 for a straight step, 7 for a diagonal, 11 for a knight's move. Three right and one down
// costs 11 + 5 = 16, or 3.2 cells against a true 3.16. The buffer's edge is no source, so a buffer
// without zeros keeps its values.
void chamferDistance5711(quint16* buffer, int width, int height)
{
    if (!buffer || width <= 0 || height <= 0)
        return;
    auto at = [&](int x, int y) -> quint16& { return buffer[static_cast<qsizetype>(y) * width + x]; };
    struct Step {
        int dx, dy, cost;
    };
    // Neighbours already passed in a forward scan; the backward scan mirrors them.
    static constexpr Step forward[] = {{-1, 0, 5},  {-1, -1, 7}, {0, -1, 5},  {1, -1, 7},
                                       {-2, -1, 11}, {-1, -2, 11}, {1, -2, 11}, {2, -1, 11}};
    auto relax = [&](int x, int y, int sign) {
        quint16& v = at(x, y);
        if (v == 0)
            return;
        int best = v;
        for (const Step& s : forward) {
            const int nx = x + sign * s.dx;
            const int ny = y + sign * s.dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            best = std::min(best, at(nx, ny) + s.cost);
        }
        v = static_cast<quint16>(std::min(best, 65535));
    };
    // Both scans are needed: the first carries distances down from the rows above, the second
    // carries them back up. Each relies on the neighbours it reads having been relaxed already in
    // its own direction.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            relax(x, y, 1);
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x)
            relax(x, y, -1);
}

void applyThroughMask(Board& board, int a)
{
    a = std::max(1, a);
    const int s = board.resolutionShift;
    const int H = board.faceHeightUnits(0);
    const int W = board.faceWidthUnits(0);
    // The start of the last full step, a multiple of a, so that e - g falls on a sampled row as
    // well. With H = 100 and a = 8, e is 88.
    const int e = H - a - (H % a);
    FaceGrid& front = board.grids[0];
    FaceGrid& back = board.grids[3];
    if (e < 1 || front.isEmpty() || back.isEmpty())
        return;
    const int columns = front.columns();
    const int rows = front.rows();
    // Depths in the maps are sixteenths of a unit, with -1 for a cell cut through; this is the
    // board's thickness on that scale.
    const float T16 = 16.0f * board.faceDepthUnits(0);
    std::vector<unsigned char> mask(static_cast<size_t>(columns) * rows, Solid);
    auto frontZ = [&](int row, int column) -> float& { return front.z[static_cast<qsizetype>(row) * columns + column]; };
    auto backZ = [&](int row, int column) -> float& {
        return back.z[static_cast<qsizetype>(row) * back.columns() + column];
    };
    // Finds the two cells that lie back to back. The back face's rows run the other way: with e =
    // 88 and s = 3, row 8 gives front row 1 and back row 10. False means that one of the grids
    // lacks the cell, and the indices must not be used.
    auto paired = [&](int g, int l, int* fr, int* br, int* c) {
        *fr = g >> s;
        *br = (e - g) >> s;
        *c = l >> s;
        return *fr < rows && *c < columns && *br < back.rows() && *c < back.columns();
    };

    int proposed = 0;
    for (int g = 0; g < e; g += a)
        for (int l = 0; l < W; l += a) {
            int fr, br, c;
            if (!paired(g, l, &fr, &br, &c))
                continue;
            const float F = frontZ(fr, c);
            const float B = backZ(br, c);
            // Open if either side is through already or the two cuts meet: for a thickness of
            // 1600, depths 900 and 700 just do.
            if (F < 0 || B < 0 || F + B >= T16) {
                mask[static_cast<size_t>(fr) * columns + c] = Through;
                ++proposed;
            }
        }

    // The pieces hidden cut-outs remove, marked as scrap.
    QList<Carving*> hiddenCutOuts;
    for (Carving* c : std::as_const(board.renderLists[0]))
        if (c->cutOut && c->cutHidden && !c->hidden && c->canCut())
            hiddenCutOuts.append(c);
    for (Carving* c : std::as_const(hiddenCutOuts))
        RasterTools::hidePiece(board, c, c->cutInner, mask.data(), false);

    // The small-hole filter.
    const double minRadius = minToolRadiusUnits(board);
    // The tool radius in steps of a, less five percent so that a hole of about the tool's own
    // width survives; R is the same in chamfer costs. A radius of 50 units with a = 4 gives r =
    // 11.875 and R = 59.
    const double r = minRadius * 0.95 / a;
    const int R = static_cast<int>(5 * r + 0.5);
    int dropped = 0;
    if (R >= 1 && !qEnvironmentVariableIsSet("HB_NO_HOLE_FILTER")) {
        int x0 = columns, y0 = rows, x1 = -1, y1 = -1;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                if (mask[static_cast<size_t>(y) * columns + x] != Solid) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 >= 0) {
            // The margin brings solid cells into the box wherever the grid has them; the distances
            // need them as sources, and the flood fill reads their depths.
            const int margin = static_cast<int>(2 * r) + 2;
            x0 = std::max(0, x0 - margin);
            y0 = std::max(0, y0 - margin);
            x1 = std::min(columns - 1, x1 + margin);
            y1 = std::min(rows - 1, y1 + margin);
            const int bw = x1 - x0 + 1;
            const int bh = y1 - y0 + 1;
            std::vector<quint16> dist(static_cast<size_t>(bw) * bh);
            auto m = [&](int bx, int by) -> unsigned char& {
                return mask[static_cast<size_t>(by + y0) * columns + (bx + x0)];
            };
            for (int by = 0; by < bh; ++by)
                for (int bx = 0; bx < bw; ++bx)
                    dist[static_cast<size_t>(by) * bw + bx] = m(bx, by) != Solid ? Far : 0;
            chamferDistance5711(dist.data(), bw, bh);
            // Cells farther than R from solid material are where the tool's centre fits; they
            // become the sources of the second transform. A slot five cells wide reaches only 15
            // at its middle, so with R = 20 it has no centre and is dropped whole.
            for (quint16& v : dist)
                v = v > R ? 0 : Far;
            chamferDistance5711(dist.data(), bw, bh);
            for (int by = 0; by < bh; ++by)
                for (int bx = 0; bx < bw; ++bx) {
                    unsigned char& mark = m(bx, by);
                    // An open cell farther than R from every centre is out of the tool's reach,
                    // which also trims narrow necks and tight corners. Scrap goes straight back to
                    // Solid and gets no pocket.
                    if (mark != Solid && dist[static_cast<size_t>(by) * bw + bx] > R) {
                        mark = mark == Through ? Dropped : Solid;
                        ++dropped;
                    }
                }
            // Each dropped region becomes a pocket at the depth of its
            // shallowest solid surroundings.
            std::vector<std::pair<int, int>> stack, group;
            for (int by = 0; by < bh; ++by)
                for (int bx = 0; bx < bw; ++bx) {
                    if (m(bx, by) != Dropped)
                        continue;
                    stack.assign(1, {bx, by});
                    group.clear();
                    // Marked when pushed, not when popped, so that no cell enters the stack twice.
                    m(bx, by) = Visited;
                    // Stays -1 if no solid neighbour has a depth; the region's depths are then
                    // left alone.
                    float shallowest = -1;
                    while (!stack.empty()) {
                        const auto [cx, cy] = stack.back();
                        stack.pop_back();
                        group.push_back({cx, cy});
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int nx = cx + dx, ny = cy + dy;
                                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= bw || ny >= bh)
                                    continue;
                                unsigned char& nm = m(nx, ny);
                                if (nm == Dropped) {
                                    nm = Visited;
                                    stack.push_back({nx, ny});
                                } else if (nm == Solid) {
                                    const float z = frontZ(ny + y0, nx + x0);
                                    if (z >= 0 && (shallowest < 0 || z < shallowest))
                                        shallowest = z;
                                }
                            }
                    }
                    // A cell marked through (-1) counts as deeper than any
                    // depth: it takes the surroundings' depth too, and its
                    // back no longer shows a hole.
                    if (shallowest >= 0)
                        for (const auto& [gx, gy] : group) {
                            float& z = frontZ(gy + y0, gx + x0);
                            // With surroundings at 320 and 480, a cell at 1600 or -1 becomes 320,
                            // while one at 100 keeps its depth.
                            z = z < 0 ? shallowest : std::min(z, shallowest);
                            // The same mirroring as in paired, but for any grid row: a row beyond
                            // e gives a negative index, hence the test.
                            const int br = (e - ((gy + y0) << s)) >> s;
                            if (br >= 0 && br < back.rows() && gx + x0 < back.columns() && backZ(br, gx + x0) < 0)
                                backZ(br, gx + x0) = 0;
                        }
                }
            for (unsigned char& mark : mask)
                if (mark == Visited)
                    mark = Solid;
        }
    }

    if (proposed > 0) {
        for (int g = 0; g < e; g += a)
            for (int l = 0; l < W; l += a) {
                int fr, br, c;
                if (!paired(g, l, &fr, &br, &c))
                    continue;
                float& F = frontZ(fr, c);
                float& B = backZ(br, c);
                // Both sides get -1 even if only one had it, so the faces agree. Otherwise the
                // front gives way and the back keeps its depth: with T16 = 1600, F = 1000 and B =
                // 900, F becomes 699.
                if (mask[static_cast<size_t>(fr) * columns + c] == Through) {
                    F = -1;
                    B = -1;
                } else if (F >= 0 && B >= 0 && F + B >= T16) {
                    // A sixteenth of material stays between the two sides.
                    F = B < T16 - 1 ? T16 - 1 - B : 0;
                }
            }
    }
    const int scrap = static_cast<int>(std::count(mask.begin(), mask.end(), Scrap));
    const bool piecesMarked = scrap > 0;
    qDebug("applyThroughMask: proposed depth=%d scrap=%d, dropped=%d as smaller than the tool (dia %.4f in, %.2f grid "
           "cells, ssf %d)",
           proposed, scrap, dropped, board.unitsPerInch() > 0 ? 2 * minRadius / board.unitsPerInch() : 0.0, 2 * r, a);
    // The second call waits until the depths are settled, since the pass above would write over
    // them, and is made only if some scrap outlived the filter.
    if (piecesMarked)
        for (Carving* c : std::as_const(hiddenCutOuts))
            RasterTools::hidePiece(board, c, c->cutInner, mask.data(), true);
}

// The mean of the 5 by 5 window around the cell, cut off at the grid's edge: a corner averages
// nine cells. Each depth is truncated to a whole number first, and cells at 0 or -1 count too.
int smoothedValue(const Board& board, int face, int column, int row)
{
    // The face's own grid bounds the window.
    const FaceGrid& g = board.grids[face];
    if (g.isEmpty())
        return 0;
    long long sum = 0;
    int count = 0;
    for (int i = row - 2; i <= row + 2; ++i)
        for (int j = column - 2; j <= column + 2; ++j) {
            if (i < 0 || j < 0 || i >= g.rows() || j >= g.columns())
                continue;
            sum += static_cast<int>(g.z[static_cast<qsizetype>(i) * g.columns() + j]);
            ++count;
        }
    return count ? static_cast<int>(sum / count) : 0;
}

// Smooths single cells that stand out from their neighbours. It works in place, so later cells see
// values already smoothed and the scan order affects the result. The outermost cells are skipped,
// which keeps the neighbour reads inside the grid.
void filter(Board& board, int face)
{
    FaceGrid& g = board.grids[face];
    if (g.isEmpty())
        return;
    const int columns = g.columns();
    for (int i = 1; i + 1 < g.rows(); ++i)
        for (int j = 1; j + 1 < columns; ++j) {
            const qsizetype at = static_cast<qsizetype>(i) * columns + j;
            const int h = static_cast<int>(g.z[at]);
            if (g.owner[at] == 0 || h <= 0)
                continue;
            bool spike = false;
            for (int di = -1; di <= 1 && !spike; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    if (di == 0 && dj == 0)
                        continue;
                    const float n = g.z[static_cast<qsizetype>(i + di) * columns + (j + dj)];
                    // Uncarved and through neighbours are ignored, so a wall beside them stays
                    // sharp. For h = 500, a neighbour at 610 makes a spike, one at 600 does not.
                    if (n > 0 && (n < h - 100 || n > h + 100)) {
                        spike = true;
                        break;
                    }
                }
            if (spike)
                g.z[at] = static_cast<float>(smoothedValue(board, face, j, i));
        }
}

} // namespace ThroughMask

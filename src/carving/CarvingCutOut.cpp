// Cut-outs through the board with their holding tabs, the extent a compiled
// cut-out hands to the program builder, and the relief a region builds from
// its surface. Like the routs, this runs inside the face render.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingGuiPost.h"
#include "carving/CarvingMeasure.h"
#include "carving/CarvingScript.h"
#include "carving/CarvingWalk.h"
#include "carving/Cut.h"
#include "carving/CutExtent.h"
#include "carving/RegionSurface.h"

#include "bits/Bit.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "geometry/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using CarvingWalk::GridCellSpan;

// ---- The extent of a compiled cut-out ----

CutExtent::CutExtent(CarvingBoard* b, int f, int r)
    : board(b), face(f), opposite(f == 0 ? 3 : 0), radius(std::max(0, r)),
      width(b ? static_cast<int>(b->faceWidth(f)) : 0), height(b ? static_cast<int>(b->faceHeight(f)) : 0)
{
    halfWidth.assign(static_cast<size_t>(2 * radius + 1), 0);
    for (int j = -radius; j <= radius; ++j) {
        int w = 0;
        while ((w + 1) * (w + 1) + j * j <= radius * radius)
            ++w;
        halfWidth[static_cast<size_t>(j + radius)] = w;
    }
    // The same differences extendCutExtent takes row by row for a centre
    // further away, worked out once for the steps a path walks.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            std::vector<DiscPiece>& pieces = stepPieces[(dy + 1) * 3 + dx + 1];
            for (int j = -radius; j <= radius; ++j) {
                const int w = halfWidth[static_cast<size_t>(j + radius)];
                const int k = j + dy;
                if (k < -radius || k > radius) {
                    pieces.push_back({j, -w, w});
                    continue;
                }
                const int v = halfWidth[static_cast<size_t>(k + radius)];
                const int c = -dx - v, d = -dx + v;
                if (d < -w || c > w) {
                    pieces.push_back({j, -w, w});
                    continue;
                }
                if (-w < c)
                    pieces.push_back({j, -w, c - 1});
                if (w > d)
                    pieces.push_back({j, d + 1, w});
            }
        }
}

namespace {

using CarvingMeasure::roundHalf;

// Runs gathered before the board reads them: a few thousand, so that a
// long path needs little room.
constexpr size_t cutExtentBatch = 4096;

// Queues the cells x0 .. x1 of row y. A run that continues one of the last
// two runs of its row joins it: along a path the disc adds a cell or two
// to each row per step, next to the ones it added before. rowRuns is the
// extent's, made ready unless the runs are kept in order.
[[gnu::always_inline]] inline void queueCutExtentRow(CutExtent& e, int* rowRuns, int y, int x0, int x1)
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, e.width - 1);
    if (x0 > x1)
        return;
    if (rowRuns) {
        int* slot = rowRuns + 2 * static_cast<size_t>(y);
        for (int k = 0; k < 2; ++k) {
            if (slot[k] < 0)
                continue;
            CellRun& run = e.faceRuns[static_cast<size_t>(slot[k])];
            if (run.x1 + 1 == x0) {
                run.x1 = x1;
                return;
            }
            if (x1 + 1 == run.x0) {
                run.x0 = x0;
                return;
            }
        }
        slot[1] = slot[0];
        slot[0] = static_cast<int>(e.faceRuns.size());
    }
    e.faceRuns.push_back({y, x0, x1});
}

// Folds the depths into a low and a high bound, the first depth setting both
// when the bounds hold none yet. Without a NaN among them the order of the
// folds leaves both bounds' values as they are, so four lanes fold side by
// side; with one (min and max then keep the operand that came first) the
// depths are taken in order. Answers whether a NaN was met.
bool foldDepths(const float* depths, size_t count, bool first, float& lowBound, float& highBound)
{
    if (count == 0)
        return false;
    size_t start = 0;
    if (first) {
        lowBound = highBound = depths[0];
        start = 1;
    }
    float low = lowBound, high = highBound;
    size_t i = start;
    bool unordered = low != low || high != high;
    if (!unordered && count - start >= 4) {
        float lo0 = low, lo1 = low, lo2 = low, lo3 = low;
        float hi0 = high, hi1 = high, hi2 = high, hi3 = high;
        bool nan = false;
        for (; i + 4 <= count; i += 4) {
            const float d0 = depths[i], d1 = depths[i + 1], d2 = depths[i + 2], d3 = depths[i + 3];
            lo0 = std::min(lo0, d0);
            lo1 = std::min(lo1, d1);
            lo2 = std::min(lo2, d2);
            lo3 = std::min(lo3, d3);
            hi0 = std::max(hi0, d0);
            hi1 = std::max(hi1, d1);
            hi2 = std::max(hi2, d2);
            hi3 = std::max(hi3, d3);
            nan |= (d0 != d0) | (d1 != d1) | (d2 != d2) | (d3 != d3);
        }
        low = std::min(std::min(lo0, lo1), std::min(lo2, lo3));
        high = std::max(std::max(hi0, hi1), std::max(hi2, hi3));
        unordered = nan;
    }
    if (unordered) {
        low = lowBound;
        high = highBound;
        i = start;
    }
    for (; i < count; ++i) {
        unordered |= depths[i] != depths[i];
        low = std::min(low, depths[i]);
        high = std::max(high, depths[i]);
    }
    lowBound = low;
    highBound = high;
    return unordered;
}

} // namespace

void readCutExtent(CutExtent& e)
{
    if (e.faceRuns.empty())
        return;
    size_t cells = 0;
    e.flippedRuns.clear();
    for (const CellRun& run : e.faceRuns) {
        cells += static_cast<size_t>(run.x1 - run.x0 + 1);
        e.flippedRuns.push_back({e.height - 1 - run.y, run.x0, run.x1});
        if (!e.rowRuns.empty())
            e.rowRuns[2 * static_cast<size_t>(run.y)] = e.rowRuns[2 * static_cast<size_t>(run.y) + 1] = -1;
    }
    e.depths.resize(cells);
    e.board->cellDepths(e.face, e.faceRuns.data(), e.faceRuns.size(), e.depths.data());
    bool nan = foldDepths(e.depths.data(), cells, e.firstCell, e.faceLow, e.faceHigh);
    e.board->cellDepths(e.opposite, e.flippedRuns.data(), e.flippedRuns.size(), e.depths.data());
    nan |= foldDepths(e.depths.data(), cells, e.firstCell, e.oppositeLow, e.oppositeHigh);
    e.firstCell = false;
    e.faceRuns.clear();
    if (nan && !e.inOrder)
        e.unordered = true;
}

void extendCutExtent(CutExtent& e, int x, int y)
{
    if (e.firstPoint) {
        e.xMin = e.xMax = x;
        e.yMin = e.yMax = y;
        e.firstPoint = false;
    } else {
        e.xMin = std::min(e.xMin, x);
        e.xMax = std::max(e.xMax, x);
        e.yMin = std::min(e.yMin, y);
        e.yMax = std::max(e.yMax, y);
    }
    if (!e.board)
        return;
    int* rowRuns = nullptr;
    if (!e.inOrder) {
        if (e.rowRuns.empty())
            e.rowRuns.assign(2 * static_cast<size_t>(e.height), -1);
        rowRuns = e.rowRuns.data();
    }
    const int* halfWidth = e.halfWidth.data();
    const int height = e.height;
    const int r = e.radius;
    const bool hadLast = e.hasLast;
    const int px = e.lastX, py = e.lastY;
    e.hasLast = true;
    e.lastX = x;
    e.lastY = y;
    if (hadLast && x - px >= -1 && x - px <= 1 && y - py >= -1 && y - py <= 1) {
        for (const CutExtent::DiscPiece& piece : e.stepPieces[(y - py + 1) * 3 + x - px + 1]) {
            const int cy = y + piece.row;
            if (cy < 0 || cy >= height)
                continue;
            queueCutExtentRow(e, rowRuns, cy, x + piece.from, x + piece.to);
        }
        if (e.faceRuns.size() >= cutExtentBatch)
            readCutExtent(e);
        return;
    }
    for (int j = -r; j <= r; ++j) {
        const int cy = y + j;
        if (cy < 0 || cy >= height)
            continue;
        const int w = halfWidth[j + r];
        const int a = x - w, b = x + w;
        // The span of this row the previous disc covered, if any.
        const int k = cy - py;
        if (!hadLast || k < -r || k > r) {
            queueCutExtentRow(e, rowRuns, cy, a, b);
            continue;
        }
        const int v = halfWidth[k + r];
        const int c = px - v, d = px + v;
        if (d < a || c > b) {
            queueCutExtentRow(e, rowRuns, cy, a, b);
            continue;
        }
        if (a < c)
            queueCutExtentRow(e, rowRuns, cy, a, c - 1);
        if (b > d)
            queueCutExtentRow(e, rowRuns, cy, d + 1, b);
    }
    if (e.faceRuns.size() >= cutExtentBatch)
        readCutExtent(e);
}

namespace {

// round(g / 2^shift), as roundHalf would give for the exact quotient.
int roundCutGrid(int g, int shift)
{
    const long long half = (1LL << shift) >> 1;
    const long long v = g;
    return static_cast<int>(v >= 0 ? (v + half) >> shift : -((half - v) >> shift));
}

// Hands the extent each unit cell a path at a power-of-two scale enters, in
// the order it enters them, as the rounded points of its steps give them.
void gatherCutCells(CutExtent& extent, const unsigned char* bytes, int steps,
                    const PathIterator::Delta* table, int gx, int gy, int shift)
{
    int stepX[8], stepY[8];
    for (int code = 0; code < 8; ++code) {
        stepX[code] = table[code].dx;
        stepY[code] = table[code].dy;
    }
    int cx = roundCutGrid(gx, shift), cy = roundCutGrid(gy, shift);
    GridCellSpan spanX = GridCellSpan::ofCell(cx, shift);
    GridCellSpan spanY = GridCellSpan::ofCell(cy, shift);
    for (int i = 0; i < steps; ++i) {
        const int code = Path::stepCode(bytes[i]);
        gx += stepX[code];
        gy += stepY[code];
        if (spanX.holds(gx) && spanY.holds(gy))
            continue;
        extendCutExtent(extent, cx, cy);
        cx = roundCutGrid(gx, shift);
        cy = roundCutGrid(gy, shift);
        spanX = GridCellSpan::ofCell(cx, shift);
        spanY = GridCellSpan::ofCell(cy, shift);
    }
    extendCutExtent(extent, cx, cy);
}

// The tab depth along a cut path whose length only grows: the nearest tab
// distance is one of the two about the length, so a cursor over the sorted
// distances finds it.
struct CutTabWalk {
    void setDistances(const QList<double>& list)
    {
        sorted.clear();
        for (double d : list)
            if (!std::isnan(d))
                sorted.push_back(d);
        std::sort(sorted.begin(), sorted.end());
        next = 0;
    }

    int depthAt(double length, int T)
    {
        if (sorted.empty())
            return T;
        while (next < sorted.size() && sorted[next] < length)
            ++next;
        // |length - d| grows with the distance from the length on either side.
        double e = std::numeric_limits<double>::infinity();
        if (next < sorted.size())
            e = std::fabs(length - sorted[next]);
        if (next > 0)
            e = std::min(e, std::fabs(length - sorted[next - 1]));
        if (e <= flat)
            return T - static_cast<int>(depth);
        if (ramp > 0 && e <= flat + ramp)
            return T - static_cast<int>((1 - (e - flat) / ramp) * depth);
        return T;
    }

    double ramp = 0;
    double flat = 0;
    double depth = 0;
    std::vector<double> sorted;
    size_t next = 0;
};

// The distance along the path's polyline (points in units) of the point
// nearest each anchor.
QList<double> tabDistances(const std::vector<Path::GridPoint>& grid, double scale,
                           const QList<TykMath::Point2d>& anchors)
{
    QList<double> out;
    if (grid.size() < 2)
        return out;
    std::vector<double> lengths(grid.size(), 0.0);
    for (size_t i = 1; i < grid.size(); ++i) {
        const double dx = (grid[i].x - grid[i - 1].x) / scale;
        const double dy = (grid[i].y - grid[i - 1].y) / scale;
        lengths[i] = lengths[i - 1] + std::sqrt(dx * dx + dy * dy);
    }
    for (const TykMath::Point2d& a : anchors) {
        double best = std::numeric_limits<double>::infinity();
        double at = 0;
        for (size_t i = 1; i < grid.size(); ++i) {
            const double x0 = grid[i - 1].x / scale, y0 = grid[i - 1].y / scale;
            const double dx = grid[i].x / scale - x0, dy = grid[i].y / scale - y0;
            const double l2 = dx * dx + dy * dy;
            double t = l2 > 0 ? ((a.x - x0) * dx + (a.y - y0) * dy) / l2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double px = x0 + t * dx - a.x, py = y0 + t * dy - a.y;
            const double d2 = px * px + py * py;
            if (d2 < best) {
                best = d2;
                at = lengths[i - 1] + t * std::sqrt(l2);
            }
        }
        out.append(at);
    }
    return out;
}

} // namespace

QList<double> Carving::cutTabDistances(const Path* path, const QList<TykMath::Point2d>& anchors)
{
    // Only the carving's own cut paths are kept: they live until updateCut
    // builds the next ones, which empties the cache.
    bool own = false;
    for (int i = 0; i < cutPathList.count() && !own; ++i)
        own = cutPathList.at(i) == path;
    if (!own)
        return tabDistances(path->gridPoints(), path->scale() > 0 ? path->scale() : 1, anchors);
    for (const CutTabDistances& known : cutTabCache)
        if (known.path == path && known.steps == path->stepCount() && known.startX == path->startX() &&
            known.startY == path->startY() && known.anchors == anchors)
            return known.distances;
    CutTabDistances made;
    made.path = path;
    made.steps = path->stepCount();
    made.startX = path->startX();
    made.startY = path->startY();
    made.anchors = anchors;
    made.distances = tabDistances(path->gridPoints(), path->scale() > 0 ? path->scale() : 1, anchors);
    std::erase_if(cutTabCache, [path](const CutTabDistances& known) { return known.path == path; });
    cutTabCache.push_back(made);
    return made.distances;
}

// ---- Cut-outs ----

void Carving::settleCutPaths()
{
    if (!cutOut || !_board || _board->script() || !canCut() || (_face != 0 && _face != 3))
        return;
    if (cutPathList.isEmpty())
        updateCut();
}

void Carving::renderCutOut()
{
    if (!cutOut || !_board || !canCut() || (_face != 0 && _face != 3))
        return;
    // A compile builds the cut paths at its own scale with the wide path;
    // it builds them again only when what they are made from has changed.
    if (cutPathList.isEmpty() || (_board->script() && !compiledCutPathsCurrent())) {
        cutPathList.clear();
        updateCut();
        if (cutPathList.isEmpty())
            return;
    }
    const PathList list = cutPathList;
    const unsigned short clean = currentCut && currentCut->cleanPassEnabled ? 0x800 : 0;
    for (int k = 0; k < list.count(); ++k) {
        const Path* path = list.at(k);
        if (!path || path->isEmpty())
            continue;
        renderCut(path, static_cast<unsigned short>((path->isClosed() ? 1 : 0) | 4 | clean));
    }
}

void Carving::renderCut(const Path* path, unsigned short flags)
{
    Cut* cut = currentCut;
    if (!_board || !cut || !path || path->isEmpty())
        return;
    CarvingBoard* board = _board;
    const int id = renderId;
    const int face = _face;
    Bit* bit = cut->cutBit;
    const double upm = board->unitsPerInch();
    const int T = static_cast<int>(board->faceDepth(0));
    const double k = path->scale() > 0 ? path->scale() : 1;
    // The path's points in units: a power of two divides exactly as a
    // multiplication by its reciprocal, and rounds as a shift.
    int exponent = 0;
    const bool exact = std::frexp(k, &exponent) == 0.5;
    const double inverse = exact ? 1 / k : 0.0;
    const int shift = exact ? exponent - 1 : 0;
    auto units = [k, inverse](int g) { return inverse > 0 ? g * inverse : g / k; };
    auto rounded = [exact, shift, &units](int g) { return exact ? roundCutGrid(g, shift) : roundHalf(units(g)); };
    const PathIterator::Delta* table = PathIterator::deltaArray(PathIterator::Plain);
    const int steps = path->stepCount();
    const unsigned char* bytes = path->steps();
    // The length of a step in units: at a power-of-two scale the distance
    // between two points is the step's own length over the scale exactly.
    double stepLength[8];
    for (int code = 0; code < 8; ++code) {
        const double dx = table[code].dx, dy = table[code].dy;
        stepLength[code] = std::sqrt(dx * dx + dy * dy) * inverse;
    }

    // The placed positions of a mirror copy, else the cut's own anchors.
    auto tabList = [&]() -> QList<TykMath::Point2d>* {
        cut->convertLegacyTabs();
        if (placedTabs && _mirrorType >= NotCopy && _mirrorType <= MirrorXY)
            return placedTabs;
        return cut->tabAnchors;
    };

    CarvingScript* script = board->script();
    if (script) {
        const int r = bit ? bit->unitWidth(upm) : 0;
        // The cells under the bit's disc along the path. A NaN among their
        // depths makes the order of the reads count: such a path is gathered
        // again with its cells in the order they were met.
        auto gather = [&](CutExtent& extent) {
            int gx = path->startX(), gy = path->startY();
            if (exact) {
                gatherCutCells(extent, bytes, steps, table, gx, gy, shift);
                readCutExtent(extent);
                return;
            }
            int cx = rounded(gx), cy = rounded(gy);
            for (int i = 0; i < steps; ++i) {
                const PathIterator::Delta& d = table[Path::stepCode(bytes[i])];
                gx += d.dx;
                gy += d.dy;
                const int x = rounded(gx), y = rounded(gy);
                if (x != cx || y != cy) {
                    extendCutExtent(extent, cx, cy);
                    cx = x;
                    cy = y;
                }
            }
            extendCutExtent(extent, cx, cy);
            readCutExtent(extent);
        };
        CutExtent extent(board, face, r);
        if (T != 0) {
            gather(extent);
            if (extent.unordered) {
                extent = CutExtent(board, face, r);
                extent.inOrder = true;
                gather(extent);
            }
        }
        script->cutBegin(flags, static_cast<int>(extent.faceLow / 16), static_cast<int>(extent.oppositeLow / 16),
                         static_cast<int>(extent.oppositeHigh / 16), extent.xMin, extent.xMax, extent.yMin,
                         extent.yMax, static_cast<unsigned short>(cut->tabHeight), cut->minimumTabs, cut->tabSpacing,
                         static_cast<unsigned short>(std::clamp(std::trunc(double(cut->cutMaxPassDepth)), 0.0, 65535.0)),
                         bit, wideCutPath, static_cast<unsigned short>(cut->tabWidth));
        script->cutSetTabList(tabList());
    }

    // Holding tabs: the depth falls short of the board's thickness by the tab
    // height over a flat stretch about each anchor and ramps back beyond it.
    CutTabWalk tabs;
    if (flags & 4) {
        const QList<TykMath::Point2d>* anchors = tabList();
        if (anchors && !anchors->isEmpty()) {
            const double b = bit ? bit->width() * 0.5 * upm : 0.0;
            const double L = (cut->tabWidth + 1) / 16.0;
            const double H = (cut->tabHeight + 1) / 16.0;
            const double l = L * upm / 2;
            const double h = H * upm / 2;
            tabs.ramp = std::min(l, h);
            tabs.flat = b + std::max(0.0, l - h);
            tabs.depth = H * upm;
            if (tabs.ramp > 0 || tabs.flat > 0)
                tabs.setDistances(cutTabDistances(path, *anchors));
        }
    }

    // One rout per unit cell, with the depth of the last point in it: the
    // depth is worked out from that point's length when the rout is made
    // (the lengths asked for only grow, as the tab cursor needs).
    bool pending = false;
    int px = 0, py = 0;
    double pl = 0;
    auto routPending = [&] {
        int depth = tabs.depthAt(pl, T);
        if (depth < 1)
            depth = 0;
        board->rout(px, py, depth, id, bit, face);
    };
    auto cutAt = [&](int rx, int ry, double at) {
        if (pending && (rx != px || ry != py))
            routPending();
        px = rx;
        py = ry;
        pl = at;
        pending = true;
    };
    int gx = path->startX(), gy = path->startY();
    double length = 0;
    if (exact) {
        // A stretch of points at a time: first their grid positions, the
        // running length and the cells they leave, in a loop without calls
        // (no double outlives a call in a register, so a length added up
        // between calls would go through memory at every step); then the
        // stretch to the builder as one run, then the routs of the cells
        // left. The builder and the board each see their calls in the order
        // a point-by-point walk makes them.
        constexpr int stretch = 64;
        int gxs[stretch] = {}, gys[stretch] = {};
        double ux[stretch], uy[stretch];
        int leftX[stretch], leftY[stretch];
        double leftLength[stretch];
        int rx = roundCutGrid(gx, shift), ry = roundCutGrid(gy, shift);
        GridCellSpan spanX = GridCellSpan::ofCell(rx, shift);
        GridCellSpan spanY = GridCellSpan::ofCell(ry, shift);
        // The cell pending and its length, kept here through the walk.
        bool held = false;
        int hx = 0, hy = 0;
        double hl = 0;
        for (int i = 0; i <= steps;) {
            const int n = std::min(stretch, steps + 1 - i);
            int left = 0;
            for (int j = 0; j < n; ++j) {
                gxs[j] = gx;
                gys[j] = gy;
                if (!spanX.holds(gx) || !spanY.holds(gy)) [[unlikely]] {
                    rx = roundCutGrid(gx, shift);
                    ry = roundCutGrid(gy, shift);
                    spanX = GridCellSpan::ofCell(rx, shift);
                    spanY = GridCellSpan::ofCell(ry, shift);
                }
                // One rout per cell, with the length of its last point.
                if (held && (rx != hx || ry != hy)) {
                    leftX[left] = hx;
                    leftY[left] = hy;
                    leftLength[left] = hl;
                    ++left;
                }
                hx = rx;
                hy = ry;
                hl = length;
                held = true;
                if (i + j < steps) {
                    const int code = Path::stepCode(bytes[i + j]);
                    gx += table[code].dx;
                    gy += table[code].dy;
                    length += stepLength[code];
                }
            }
            if (script) {
                // The whole stretch, a fixed count that vectorizes: past n
                // the values are unused.
                for (int j = 0; j < stretch; ++j) {
                    ux[j] = gxs[j] * inverse;
                    uy[j] = gys[j] * inverse;
                }
                script->vectorOptimalRun(ux, uy, n, 0, 0);
            }
            for (int k = 0; k < left; ++k) {
                int depth = tabs.depthAt(leftLength[k], T);
                if (depth < 1)
                    depth = 0;
                board->rout(leftX[k], leftY[k], depth, id, bit, face);
            }
            i += n;
        }
        pending = held;
        px = hx;
        py = hy;
        pl = hl;
    } else {
        // The running length adds up the straight distances between points.
        double lastX = 0, lastY = 0;
        for (int i = 0; i <= steps; ++i) {
            if (i > 0) {
                const int code = Path::stepCode(bytes[i - 1]);
                gx += table[code].dx;
                gy += table[code].dy;
            }
            const double x = units(gx), y = units(gy);
            if (script)
                script->vectorOptimal(x, y, 0, 0);
            if (i > 0) {
                const double dx = x - lastX, dy = y - lastY;
                length += std::sqrt(dx * dx + dy * dy);
            }
            lastX = x;
            lastY = y;
            cutAt(roundHalf(x), roundHalf(y), length);
        }
    }
    if (pending)
        routPending();
    if (script)
        script->cutEnd();
}

// ---- The surface relief of a region ----

void Carving::genSurfacePattern()
{
    Pattern P;
    if (!region) {
        renderPattern = P;
        return;
    }
    if (!_board)
        return;
    if (_master && _mirrorType != NotCopy)
        _master->genSurfacePattern();

    int ox = 0, oy = 0, sw = 0, sh = 0;
    dimensionsRounded(&ox, &oy, &sw, &sh);
    Surface* s = surface.get();
    const int kind = s ? s->type : Surface::TypeNone;
    RegionSurface* profile = dynamic_cast<RegionSurface*>(s);
    const bool sweep = kind == Surface::TypeSweepCorner || kind == Surface::TypeSweepRound;
    const bool heightFromCut = kind == Surface::TypePuff || kind == Surface::TypeEdgeProfile;
    int sweepX = 0, sweepY = 0;

    // A relief rebuilt for a changed region over an earlier one changes the
    // document; the first fill after a load, a refill at another render
    // resolution and a carving without a surface change nothing.
    bool refilled = false;
    if (s && kind != Surface::TypeNone && sw >= 0 && sh >= 0 &&
        (s->regionChanged || _board->resolutionChangedSinceRender())) {
        refilled = s->regionChanged && s->pattern && s->pattern->body;
        if (profile && sweep) {
            profile->setSweepOrigin(ox, oy);
            if (!profile->patternSizeKnown())
                profile->computePatternSize();
            profile->setPatternSizeKnown(false);
        }
        if (profile && kind == Surface::TypeSweepRail)
            profile->setSweepMate(sweepMate ? sweepMate->surfaceCarving() : nullptr);
        s->setRegion(surfaceCarving(), true);
        if (Pattern* filled = s->patternFill(_board->unitsPerInch(), sw, sh, &ox, &oy))
            P = *filled;
        const bool placed = kind == Surface::TypeExtrude || kind == Surface::TypeRevolve || sweep || heightFromCut;
        if (placed && profile) {
            if (heightFromCut && currentCut)
                currentCut->setDerivedDepth(s->_patternDepth);
            profile->setPlacement(ox, oy);
        }
    } else if (!s || kind == Surface::TypeNone) {
        P = pattern;
    } else {
        if (s->pattern && s->pattern->body)
            P = *s->pattern;
        if (heightFromCut && currentCut)
            s->_patternDepth = static_cast<int>(double(currentCut->depth));
        if (profile && (kind == Surface::TypeExtrude || kind == Surface::TypeRevolve ||
                        kind == Surface::TypeSweepRail || heightFromCut))
            profile->placement(&ox, &oy);
        if (profile && sweep) {
            int gx = 0, gy = 0;
            profile->sweepOrigin(&gx, &gy);
            sweepX = ox - gx;
            sweepY = oy - gy;
        }
    }

    const int pw = P.width();
    const int ph = P.height();
    renderWidth = pw;
    renderHeight = ph;
    // A mirror copy takes its height from its master's typed surface.
    const Surface* heightSource = s;
    if (_master && _mirrorType != NotCopy && _master->surface && _master->surface->type != Surface::TypeNone)
        heightSource = _master->surface.get();
    const int height = heightSource ? heightSource->_patternDepth : 0;
    renderSurfaceHeight = height;
    // Surfaces without a height of their own leave the cut's depth alone.
    if (currentCut && height > 0)
        currentCut->setDerivedDepth(height);

    // Placement: a reflection copy mirrors its master's placement across the face.
    const int W = static_cast<int>(_board->faceWidth(0));
    const int H = static_cast<int>(_board->faceHeight(0));
    const int mx = _master ? _master->renderX : 0;
    const int my = _master ? _master->renderY : 0;
    const bool reflection = _master && _mirrorType >= MirrorX && _mirrorType <= MirrorXY;
    auto mirrored = [&](int* x, int* y) {
        if (_mirrorType == MirrorX || _mirrorType == MirrorXY)
            *x = W - (mx + pw);
        if (_mirrorType == MirrorY || _mirrorType == MirrorXY)
            *y = H - (my + ph);
    };
    auto asPuff = [&]() {
        if (reflection) {
            int x = mx, y = my;
            mirrored(&x, &y);
            renderX = x;
            renderY = y;
        } else if (_mirrorType == NotCopy) {
            renderX = ox;
            renderY = oy;
        }
    };
    if (sweep) {
        int x = ox, y = oy;
        if (profile)
            profile->placement(&x, &y);
        x += sweepX;
        y += sweepY;
        if (reflection)
            mirrored(&x, &y);
        renderX = x;
        renderY = y;
    } else if (kind == Surface::TypePuff && decorated) {
        asPuff();
    } else if (kind == Surface::TypeSweepRail) {
        if (reflection && _master->surface && _master->surface->type == Surface::TypeSweepRail) {
            asPuff();
        } else {
            renderX = ox;
            renderY = oy;
        }
    } else if (!decorated) {
        renderX = ox;
        renderY = oy;
    }

    // The history lives on the GUI thread.
    if (refilled) {
        if (CarvingGuiPost::onGuiThread())
            runGuiWork(CarvingGuiPost::SurfaceModified);
        else
            CarvingGuiPost::post(this, CarvingGuiPost::SurfaceModified);
    }
    if (s)
        s->regionChanged = false;

    if (inverted)
        P = P.invert();
    if (hTiltAngle != 0 || vTiltAngle != 0) {
        double rise = currentCut ? double(currentCut->rise) : 0.0;
        P = P.tilt(hTiltAngle, vTiltAngle, tiltMaskFallThrough, &rise);
        if (setRiseOnce && currentCut) {
            currentCut->setDerivedRise(rise);
            setRiseOnce = false;
        }
    }
    renderPattern = P;
}

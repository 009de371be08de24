// The walks along an outline's raster path shared by the render of a
// carving and the compile's walk ahead of it (CarvingWalkAhead): one walk
// code, so that a cut walked ahead hands over exactly what its turn would.
#pragma once

#include "carving/Carving.h"

#include "core/BestEncoding.h"

#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "geometry/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

// A walk along one raster path: the grid position, the depth the path
// carries and the distance travelled (board units), with the floor and ride
// values of a conforming cut at the current point. Positions in units are
// worked out from the grid position when asked for.
struct Carving::SectionWalk {
    SectionWalk(const Path* p, const std::vector<double>* floorValues, const std::vector<double>* rideValues)
        : path(p), bytes(p->steps()), table(PathIterator::deltaArray(PathIterator::Plain)),
          k(p->scale() > 0 ? p->scale() : 1), steps(p->stepCount()), gx(p->startX()), gy(p->startY()),
          gz(p->startZ()), floors(floorValues), rides(rideValues)
    {
        hasDepth = p->minZ() != 0 || p->maxZ() != 0;
        // Dividing by a power of two is multiplying by its exact reciprocal,
        // and rounding the quotient is a shift.
        int exponent = 0;
        if (std::frexp(k, &exponent) == 0.5) {
            inverse = 1 / k;
            shift = exponent - 1;
        }
        // The steps whose mark is 0, the corners where the builder's run
        // breaks, in order: a walk follows them with a cursor.
        for (const auto& m : p->marks()) {
            if (m.second != 0)
                continue;
            if (!corners)
                corners = std::make_shared<std::vector<int>>();
            corners->push_back(m.first);
        }
        if (corners)
            std::sort(corners->begin(), corners->end());
        place();
    }

    double x() const { return units(gx); }
    double y() const { return units(gy); }
    // A path without depth holds z = 0 throughout.
    double z() const { return hasDepth ? units(gz) : 0.0; }

    // The stored cell of the current point: q - (q mod f) with
    // q = round(p) + f/2.
    int cellX(int f) const { return snapRounded(rounded(gx), f); }
    int cellY(int f) const { return snapRounded(rounded(gy), f); }

    bool atEnd() const { return index >= steps; }

    void step()
    {
        advance();
        place();
    }

    // Walks to the path's end, adding up the distance as step() does.
    void finish()
    {
        while (index < steps)
            advance();
        place();
    }

    const Path* path;
    const unsigned char* bytes;
    const PathIterator::Delta* table;
    double k;
    double inverse = 0;
    int shift = -1;
    int steps;
    int gx;
    int gy;
    int gz;
    const std::vector<double>* floors;
    const std::vector<double>* rides;
    int index = 0;
    double distance = 0;
    double floor = 0;
    double ride = 0;
    bool hasDepth = false;
    std::shared_ptr<std::vector<int>> corners;
    // The first corner not yet passed.
    size_t corner = 0;

private:
    double units(int grid) const { return inverse > 0 ? grid * inverse : grid / k; }

    // round(units), taken from the grid value when the scale is a power of two.
    int rounded(int grid) const
    {
        if (shift < 0)
            return TykMath::roundHalfAway(grid / k);
        const long long half = (1LL << shift) >> 1;
        const long long g = grid;
        return static_cast<int>(g >= 0 ? (g + half) >> shift : -((half - g) >> shift));
    }

    static int snapRounded(int r, int f)
    {
        if (f == 1)
            return r;
        const int q = r + f / 2;
        return q - q % f;
    }

    // One step along the path: position, depth and distance, without placing.
    void advance()
    {
        const unsigned char s = bytes[index];
        const PathIterator::Delta& d = table[Path::stepCode(s)];
        gx += d.dx;
        gy += d.dy;
        gz += Path::stepDz(s);
        distance += inverse > 0 ? d.length * inverse : d.length / k;
        ++index;
    }

    // The floor and ride of the point reached.
    void place()
    {
        if (floors && index < static_cast<int>(floors->size()))
            floor = (*floors)[index];
        if (rides && index < static_cast<int>(rides->size()))
            ride = (*rides)[index];
    }
};

namespace CarvingWalk {

// The grid values at 2^shift grid steps a unit that round (half away from
// zero) to one unit cell: lo .. hi. A point stays in its cell while its
// grid value stays between them, so a walk need not round every step.
struct GridCellSpan {
    // The cell that g rounds to.
    GridCellSpan(long long g, int shift) : GridCellSpan(ofCell(cellOf(g, shift), shift)) {}
    // The unit cell c itself.
    static GridCellSpan ofCell(long long c, int shift)
    {
        const long long unit = 1LL << shift;
        const long long half = unit >> 1;
        // Halves round away from zero: a cell right of zero reaches half a
        // unit down, one left of it half a unit up.
        const long long inner = unit - 1 - half;
        const long long at = c * unit;
        return GridCellSpan(c > 0 ? at - half : at - inner, c < 0 ? at + half : at + inner, Bounds{});
    }
    bool holds(long long g) const
    {
        return static_cast<unsigned long long>(g - lo) <= static_cast<unsigned long long>(hi - lo);
    }

    long long lo;
    long long hi;

private:
    struct Bounds {};
    GridCellSpan(long long lo_, long long hi_, Bounds) : lo(lo_), hi(hi_) {}
    static long long cellOf(long long g, int shift)
    {
        const long long half = (1LL << shift) >> 1;
        return g >= 0 ? (g + half) >> shift : -((half - g) >> shift);
    }
};

// A section of constant depth walked point by point on a path at a
// power-of-two scale: the values fixed for the walk. Where its points and
// routs go is the walk's sink (below).
struct ConstantWalk {
    const unsigned char* bytes;
    const PathIterator::Delta* table;
    int steps;
    double inverse;
    int shift;
    int factor;
    double end;
    bool rotary;
    double width0;
    const int* corners;
    size_t cornerCount;
};

struct WalkPlace {
    int gx;
    int gy;
    int index;
    double distance;
    size_t corner;
    // After the walk: the cell whose rout is pending, if it walked a point.
    bool held;
    int hu;
    int hv;
};

// Kept out of line with its running values in registers of its own. Each
// point makes a call out to the sink, and no double stays in a register across a
// call: a distance added up between calls would go through memory at every
// step, and that chain would set the pace. So the walk goes a stretch at a
// time, each pass a loop without calls: first the distance over up to
// `stretch` steps (where the section ends) with the grid positions of the
// points it passes, then those points in units, then the cells they leave
// (the routs) and the corners among them; last the points to the builder.
// Unit is a cell factor of 1.
//
// The sink takes the points as runs, run(xs, ys, n), the breaks of the
// builder's run, flush(), and each stored cell the walk leaves, rout(u, v),
// in the order a point-by-point walk makes them.
// Built as this processor runs it best (core/BestEncoding.h).
template <bool Unit, class Sink>
HB_BEST_ENCODING_CLONES [[gnu::noinline]] void walkConstantBuilding(const ConstantWalk& c, WalkPlace& at,
                                                                    Sink& sink)
{
    const int shift = c.shift;
    const long long half = (1LL << shift) >> 1;
    const int f = c.factor;
    auto cell = [shift, half, f](long long g) HB_IN_CLONE {
        const int r = static_cast<int>(g >= 0 ? (g + half) >> shift : -((half - g) >> shift));
        if constexpr (Unit)
            return r;
        const int q = r + f / 2;
        return q - q % f;
    };
    // The step table split by field, with the lengths in units.
    int dxs[8], dys[8];
    double lengths[8];
    for (int code = 0; code < 8; ++code) {
        dxs[code] = c.table[code].dx;
        dys[code] = c.table[code].dy;
        lengths[code] = c.table[code].length * c.inverse;
    }
    const unsigned char* bytes = c.bytes;
    const int steps = c.steps;
    const double end = c.end;
    int gx = at.gx, gy = at.gy, index = at.index;
    double distance = at.distance;
    if (!(distance + 0.5 < end))
        return;
    // Whether step i is a corner where the builder's run breaks: a cursor
    // over the sorted corner steps, moved on only once the walk reaches the
    // corner it stands at.
    size_t corner = at.corner;
    auto cornerStep = [&c](size_t k) HB_IN_CLONE {
        return k < c.cornerCount ? c.corners[k] : std::numeric_limits<int>::max();
    };
    int nextCorner = cornerStep(corner);
    // No rout is pending before the first point: the held cell starts as its own.
    int hu = cell(gx);
    int hv = cell(gy);
    // A point stays in the rounded cell of the one before while its grid
    // values stay in that cell's spans: only a point that leaves them is
    // rounded (and snapped to the stored cell).
    GridCellSpan spanX(gx, shift), spanY(gy, shift);
    constexpr int stretch = 32;
    int pxs[stretch] = {}, pys[stretch] = {};
    double xs[stretch], ys[stretch];
    // The stretch's points after which the builder's run breaks, and the
    // cells it leaves.
    int breaks[stretch];
    int leftU[stretch], leftV[stretch];
    for (bool last = false; !last;) {
        // The points index .. index + n - 1 are walked as the distance is
        // added up: their grid positions, the corners among them and the
        // cells they leave. `index` then moves on past them unless the walk
        // stops at the path's end.
        int n = 0;
        int breakCount = 0;
        int leftCount = 0;
        for (;;) {
            if (!(distance + 0.5 < end)) {
                last = true;
                break;
            }
            const int point = index + n;
            pxs[n] = gx;
            pys[n] = gy;
            if (point >= nextCorner) [[unlikely]] {
                while (corner < c.cornerCount && c.corners[corner] < point)
                    ++corner;
                nextCorner = cornerStep(corner);
                if (nextCorner == point)
                    breaks[breakCount++] = n;
            }
            if (!spanX.holds(gx) || !spanY.holds(gy)) [[unlikely]] {
                spanX = GridCellSpan(gx, shift);
                spanY = GridCellSpan(gy, shift);
                const int u = cell(gx);
                const int v = cell(gy);
                if (u != hu || v != hv) {
                    leftU[leftCount] = hu;
                    leftV[leftCount] = hv;
                    ++leftCount;
                }
                hu = u;
                hv = v;
            }
            ++n;
            if (point >= steps) {
                last = true;
                break;
            }
            const int code = Path::stepCode(bytes[point]);
            gx += dxs[code];
            gy += dys[code];
            distance += lengths[code];
            if (n == stretch)
                break;
        }
        if (n == 0)
            break;
        // The points in units, as the builder takes them.
        const double inverse = c.inverse;
        // The whole stretch, a fixed count that vectorizes: past n the
        // values are unused.
        if (c.rotary) {
            const double width0 = c.width0;
            for (int j = 0; j < stretch; ++j)
                xs[j] = width0 - pxs[j] * inverse;
        } else {
            for (int j = 0; j < stretch; ++j)
                xs[j] = pxs[j] * inverse;
        }
        for (int j = 0; j < stretch; ++j)
            ys[j] = pys[j] * inverse;
        for (int k = 0; k < leftCount; ++k)
            sink.rout(leftU[k], leftV[k]);
        // The stretch's points go to the builder as runs, broken where a
        // corner flushes: the builder sees the calls a point-by-point walk
        // makes, in the same order.
        int from = 0;
        for (int k = 0; k < breakCount; ++k) {
            sink.run(xs + from, ys + from, breaks[k] + 1 - from);
            sink.flush();
            from = breaks[k] + 1;
        }
        if (from < n)
            sink.run(xs + from, ys + from, n - from);
        // The walk stands on the point after the stretch, or on the path's
        // last point.
        index = std::min(index + n, steps);
    }
    at.gx = gx;
    at.gy = gy;
    at.index = index;
    at.distance = distance;
    at.corner = corner;
    at.held = true;
    at.hu = hu;
    at.hv = hv;
}

// Room for the points of a section from where w stands to `end`: a step in
// the plane is at least one path unit long, so the section walks about no
// more points than its length in those units, and never past the path's end.
inline qsizetype sectionRoom(const Carving::SectionWalk& w, int end)
{
    const double room = std::ceil((double(end) - w.distance) * w.k) + 2;
    return qsizetype(std::clamp(room, 0.0, double(w.steps - w.index + 1)));
}

// The constant-depth walk of w's section to `end` into the sink (a path at a
// power-of-two scale); w and its corner cursor move on as a step-by-step walk
// moves them. The place left says which cell's rout is still pending.
template <class Sink>
WalkPlace walkConstantSection(Carving::SectionWalk& w, size_t& corner, int factor, int end, bool rotary,
                              double width0, Sink& sink)
{
    const ConstantWalk c{.bytes = w.bytes,
                         .table = w.table,
                         .steps = w.steps,
                         .inverse = w.inverse,
                         .shift = w.shift,
                         .factor = factor,
                         .end = double(end),
                         .rotary = rotary,
                         .width0 = width0,
                         .corners = w.corners ? w.corners->data() : nullptr,
                         .cornerCount = w.corners ? w.corners->size() : 0};
    WalkPlace at{w.gx, w.gy, w.index, w.distance, corner, false, 0, 0};
    if (factor == 1)
        walkConstantBuilding<true>(c, at, sink);
    else
        walkConstantBuilding<false>(c, at, sink);
    w.gx = at.gx;
    w.gy = at.gy;
    w.index = at.index;
    w.distance = at.distance;
    corner = at.corner;
    return at;
}

} // namespace CarvingWalk

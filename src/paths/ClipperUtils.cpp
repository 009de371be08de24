// Raster paths through the polygon toolkit and back.
#include "paths/ClipperUtils.h"

#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "paths/SmPath.h"

#include <algorithm>
#include <cmath>

using Polygon::ClipType;
using Polygon::FillRule;
using Polygon::Ring;
using Polygon::RingSet;

namespace {

QList<Path*> toPaths(const RingSet& rings, int scale)
{
    QList<Path*> out;
    for (const Ring& ring : rings) {
        if (Path* p = ClipperUtils::polygonToPath(ring, scale))
            out.append(p);
    }
    return out;
}

// Each non-null path as a polygon of three or more points.
RingSet subjectsOf(const QList<Path*>& paths)
{
    RingSet rings;
    for (const Path* p : paths) {
        if (!p)
            continue;
        Ring ring = ClipperUtils::pathToContour(*p);
        if (ring.size() >= 3)
            rings.push_back(std::move(ring));
    }
    return rings;
}

FillRule fillOf(bool evenOdd)
{
    return evenOdd ? FillRule::EvenOdd : FillRule::NonZero;
}

// The painted and the covered area of a range of layers.
struct Half {
    RingSet painted;
    RingSet covered;
};

Half composite(const QList<QList<Path*>>& layers, const QList<bool>& painted, bool evenOdd, qsizetype lo,
               qsizetype hi)
{
    Half half;
    if (hi <= lo)
        return half;
    if (hi - lo == 1) {
        const RingSet rings = subjectsOf(layers[lo]);
        if (!rings.empty())
            half.covered = Polygon::unite(rings, fillOf(evenOdd));
        if (lo >= painted.size() || painted[lo])
            half.painted = half.covered;
        return half;
    }
    // Halving keeps merged operands of similar size and the recursion shallow.
    const qsizetype mid = lo + (hi - lo) / 2;
    Half a = composite(layers, painted, evenOdd, lo, mid);
    Half b = composite(layers, painted, evenOdd, mid, hi);
    if (a.painted.empty()) {
        half.painted = std::move(b.painted);
    } else if (b.covered.empty()) {
        half.painted = Polygon::boolean(ClipType::Union, a.painted, b.painted, FillRule::NonZero);
    } else {
        RingSet d = Polygon::boolean(ClipType::Difference, a.painted, b.covered, FillRule::NonZero);
        half.painted = b.painted.empty() ? std::move(d)
                                         : Polygon::boolean(ClipType::Union, d, b.painted, FillRule::NonZero);
    }
    if (a.covered.empty())
        half.covered = std::move(b.covered);
    else if (b.covered.empty())
        half.covered = std::move(a.covered);
    else
        half.covered = Polygon::boolean(ClipType::Union, a.covered, b.covered, FillRule::NonZero);
    return half;
}

// The ring with the most points, the earlier one among equals.
const Ring* largestRing(const RingSet& rings)
{
    const Ring* best = nullptr;
    for (const Ring& r : rings) {
        if (!best || r.size() > best->size())
            best = &r;
    }
    return best;
}

} // namespace

Ring ClipperUtils::pathToPolygon(const Path& path)
{
    Ring ring;
    if (path.isEmpty())
        return ring;
    const double inv = 1.0 / path.scale();
    const std::vector<Path::GridPoint> cells = path.gridPoints();
    ring.reserve(cells.size());
    for (const Path::GridPoint& g : cells)
        ring.push_back({g.x * inv, g.y * inv});
    return ring;
}

namespace {

struct Cell {
    int x, y;
};

// How far a dropped cell may lie from the edge that replaces it, in cells. A line drawn onto
// the grid rounds each of its points to the nearest cell, up to 0.71 cells off the line, and
// the cells that end the replacing edges are rounded alike, so nearly a cell is needed for a
// drawn edge to become one edge again; just under one, so that a band one cell wide keeps
// its width.
constexpr double StraightTolerance = 0.95;

// Distance squared of c from the segment a-b, in cells squared.
double segmentDistance2(const Cell& c, const Cell& a, const Cell& b)
{
    const double ex = b.x - a.x, ey = b.y - a.y, px = c.x - a.x, py = c.y - a.y;
    const double len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp((px * ex + py * ey) / len2, 0.0, 1.0) : 0.0;
    const double dx = px - t * ex, dy = py - t * ey;
    return dx * dx + dy * dy;
}

// Marks in `keep` the cells between first and last (both kept) that the straight edges need:
// the cell farthest from the edge first-last is kept when it lies beyond the tolerance, and
// each side is treated alike (a stack, not recursion: an outline can have a million cells).
void keepCorners(const std::vector<Cell>& cells, size_t first, size_t last, std::vector<char>& keep)
{
    const double limit2 = StraightTolerance * StraightTolerance;
    std::vector<std::pair<size_t, size_t>> todo{{first, last}};
    while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        double worst = limit2;
        size_t at = 0;
        for (size_t k = a + 1; k < b; ++k) {
            const double d2 = segmentDistance2(cells[k], cells[a], cells[b]);
            if (d2 > worst) {
                worst = d2;
                at = k;
            }
        }
        if (at == 0)
            continue;
        keep[at] = 1;
        todo.push_back({a, at});
        todo.push_back({at, b});
    }
}

// The cells of a chain (first and last kept) that end its straight runs.
std::vector<Cell> straightRuns(const std::vector<Cell>& cells, bool closed)
{
    const size_t m = cells.size();
    if (m <= 2)
        return cells;
    std::vector<char> keep(m, 0);
    keep[0] = keep[m - 1] = 1;
    size_t split = m - 1;
    if (closed) {
        // A closed chain ends on its start: it is split at the cell farthest from the start,
        // which is a corner of any straightening.
        double far = -1;
        for (size_t k = 1; k + 1 < m; ++k) {
            const double dx = cells[k].x - cells[0].x, dy = cells[k].y - cells[0].y;
            if (dx * dx + dy * dy > far) {
                far = dx * dx + dy * dy;
                split = k;
            }
        }
        keep[split] = 1;
        keepCorners(cells, 0, split, keep);
    }
    keepCorners(cells, closed ? split : 0, m - 1, keep);
    std::vector<Cell> out;
    for (size_t k = 0; k < m; ++k) {
        if (keep[k])
            out.push_back(cells[k]);
    }
    return out;
}

} // namespace

Ring ClipperUtils::pathToContour(const Path& path)
{
    Ring ring;
    if (path.isEmpty())
        return ring;
    const double inv = 1.0 / path.scale();
    const PathIterator::Delta* table = PathIterator::deltaArray(PathIterator::Plain);
    const unsigned char* steps = path.steps();
    const int n = path.stepCount();
    int x = path.startX(), y = path.startY();
    // The corners first: the cells where the step direction changes.
    std::vector<Cell> corners;
    corners.push_back({x, y});
    for (int i = 0; i < n; ++i) {
        const int code = Path::stepCode(steps[i]);
        x += table[code].dx;
        y += table[code].dy;
        if (i + 1 == n || Path::stepCode(steps[i + 1]) != code)
            corners.push_back({x, y});
    }
    std::vector<Cell> kept = straightRuns(corners, path.isClosed());
    // A closed path ends on its start: the ring does not repeat it (the start stays a vertex).
    if (path.isClosed() && kept.size() > 1)
        kept.pop_back();
    ring.reserve(kept.size());
    for (const Cell& c : kept)
        ring.push_back({c.x * inv, c.y * inv});
    return ring;
}

Path* ClipperUtils::polygonToPath(const Ring& ring, int scale)
{
    if (ring.empty())
        return nullptr;
    auto* path = new Path(scale);
    for (const Polygon::Point& p : ring)
        path->put(p.x, p.y, 0);
    path->put(ring.front().x, ring.front().y, 0);
    return path;
}

QList<Path*> ClipperUtils::pathBoolean(ClipType type, const Path& a, const Path& b)
{
    const RingSet subject{pathToContour(a)};
    const RingSet clip{pathToContour(b)};
    return toPaths(Polygon::boolean(type, subject, clip, FillRule::NonZero), 1);
}

QList<Path*> ClipperUtils::pathUnion(const Path& a, const Path& b)
{
    return pathBoolean(ClipType::Union, a, b);
}

QList<Path*> ClipperUtils::pathIntersect(const Path& a, const Path& b)
{
    return pathBoolean(ClipType::Intersection, a, b);
}

QList<Path*> ClipperUtils::pathDifference(const Path& a, const Path& b)
{
    return pathBoolean(ClipType::Difference, a, b);
}

QList<Path*> ClipperUtils::pathXor(const Path& a, const Path& b)
{
    return pathBoolean(ClipType::Xor, a, b);
}

QList<Path*> ClipperUtils::pathClean(const QList<Path*>& paths, bool evenOdd)
{
    const RingSet rings = subjectsOf(paths);
    if (rings.empty())
        return {};
    return toPaths(Polygon::unite(rings, fillOf(evenOdd)), 1);
}

QList<Path*> ClipperUtils::pathsComposite(const QList<QList<Path*>>& layers, const QList<bool>& painted,
                                          bool evenOdd)
{
    return toPaths(composite(layers, painted, evenOdd, 0, layers.size()).painted, 1);
}

Path* ClipperUtils::polygonOffset(Ring ring, double distance, bool closed, int scale)
{
    if (ring.size() < 3)
        return nullptr;
    if (Polygon::area(ring) < 0)
        std::reverse(ring.begin(), ring.end());
    const RingSet out = Polygon::offset({ring}, distance, Polygon::JoinType::Miter,
                                        closed ? Polygon::EndType::Polygon : Polygon::EndType::Joined);
    const Ring* best = largestRing(out);
    return best ? polygonToPath(*best, scale) : nullptr;
}

Path* ClipperUtils::pathOffset(const Path& path, double distance, bool closed, int scale)
{
    return polygonOffset(pathToContour(path), distance, closed, scale);
}

Path* ClipperUtils::smPathOffset(SmPath* path, double distance, bool closed, int scale)
{
    if (!path || !path->evaluate(1.0) || path->sampleCount() < 3)
        return nullptr;
    Ring ring;
    ring.reserve(static_cast<size_t>(path->sampleCount()));
    for (long i = 0; i < path->sampleCount(); ++i) {
        double x = 0, y = 0;
        path->getPoint(i, x, y);
        ring.push_back({x, y});
    }
    return polygonOffset(std::move(ring), distance, closed, scale);
}

QList<Path*> ClipperUtils::pathsOffset(const QList<Path*>& paths, double distance, int scale)
{
    const RingSet rings = subjectsOf(paths);
    if (rings.empty())
        return {};
    const RingSet grown =
        Polygon::offset(rings, distance, Polygon::JoinType::Miter, Polygon::EndType::Polygon);
    if (grown.empty())
        return {};
    return toPaths(Polygon::unite(grown, FillRule::NonZero), scale);
}

// Raster paths through the polygon toolkit and back.
#include "paths/ClipperUtils.h"

#include "geometry/Path.h"
#include "paths/SmPath.h"

#include <algorithm>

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
        Ring ring = ClipperUtils::pathToPolygon(*p);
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
    const RingSet subject{pathToPolygon(a)};
    const RingSet clip{pathToPolygon(b)};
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
    return polygonOffset(pathToPolygon(path), distance, closed, scale);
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

// The edge-profile surface: its fill from the distances to the outline (with
// mitred corners outside convex corners) and its part of the surface record.
#include "shapes/EdgeProfileSurface.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "core/Fio.h"
#include "core/PerfPrint.h"
#include "generators/PictureCarving.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "core/RowThreads.h"
#include "shapes/DistanceTransform.h"

#include <QFile>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Full scale of the relief: the untouched surface; 1 is the full depth, 0 no relief.
constexpr double FullScale = 1048576.0;
// The most outline vertices the mitre correction works with.
constexpr int MaxPolygon = 720;

// A point in board units; path samples and cell centres share these coordinates and are compared
// directly.
struct Pt {
    double x = 0;
    double y = 0;
};

// The match is exact: an unset variable, "true" or " 1" does not equal "1".
bool envIs(const char* name, const char* value)
{
    return qgetenv(name) == value;
}

// The turn at cur between its neighbours: l1, l2 and the cross product.
struct Turn {
    // The lengths of the edges arriving at and leaving the vertex; the sign of the cross product
    // gives the side the outline turns to.
    double l1 = 0;
    double l2 = 0;
    double cross = 0;
    // The cross product over both lengths is the sine of the turn, so the limit does not depend on
    // how densely the path was sampled. A zero length gives false before the division.
    bool sharper(double limit) const { return l1 * l2 > 0 && std::fabs(cross) / (l1 * l2) > limit; }
};

// Neighbours wrap around the closed polygon; adding n before subtracting 1 keeps the unsigned
// index from wrapping at i = 0. From (0,0) through (1,0) to (1,1) the cross product is +1, the
// sign a convex corner has when orient is positive.
Turn turnAt(const std::vector<Pt>& p, size_t i)
{
    const size_t n = p.size();
    const Pt& prev = p[(i + n - 1) % n];
    const Pt& cur = p[i];
    const Pt& next = p[(i + 1) % n];
    Turn t;
    t.l1 = std::hypot(cur.x - prev.x, cur.y - prev.y);
    t.l2 = std::hypot(next.x - cur.x, next.y - cur.y);
    t.cross = (next.y - cur.y) * (cur.x - prev.x) - (cur.y - prev.y) * (next.x - cur.x);
    return t;
}

// The three counts only serve the log. orient is twice the signed area; its sign tells which side
// of an edge is outside, and 0 means that no side can be told.
struct Outline {
    std::vector<Pt> points;
    int raw = 0;
    int afterTurn = 0;
    int afterThin = 0;
    double orient = 0;
    bool convex = false;
};

// The outline polygon of the carving's smooth path, reduced to what the
// mitre correction needs: no collinear or doubled vertices, at most about
// 720 of them with every sharp corner kept.
Outline outlineOf(Carving* carving)
{
    Outline o;
    SmPath* own = carving ? carving->getSmPath() : nullptr;
    if (!own)
        return o;
    // A copy is sampled: the carving's own path keeps the sampling others read.
    SmPath path(*own);
    std::vector<Pt>& p = o.points;
    // When the sampling fails the polygon stays empty, and the fill then works with plain
    // distances and no mitres.
    if (path.evaluate(0.4)) {
        const long n = path.sampleCount();
        for (long i = 0; i < n; ++i) {
            Pt q;
            path.getPoint(i, q.x, q.y);
            if (p.empty() || std::hypot(q.x - p.back().x, q.y - p.back().y) > 1e-6)
                p.push_back(q);
        }
        // The polygon closes implicitly, so a last sample on top of the first would add an edge of
        // no length and spoil the turns on both sides of it.
        if (p.size() > 1 && std::hypot(p.back().x - p.front().x, p.back().y - p.front().y) < 1e-6)
            p.pop_back();
    }
    o.raw = int(p.size());
    if (p.size() > 3) {
        std::vector<Pt> kept;
        // Turns are measured on the full list while the kept points go to another one, so dropping
        // a vertex does not alter its neighbours' turns. A square sampled at 400 points comes down
        // to its 4 corners. Fewer than 3 survivors leave the list as it was.
        for (size_t i = 0; i < p.size(); ++i)
            if (turnAt(p, i).sharper(1e-4))
                kept.push_back(p[i]);
        if (kept.size() > 2)
            p.swap(kept);
    }
    o.afterTurn = int(p.size());
    if (p.size() > size_t(MaxPolygon)) {
        std::vector<Pt> kept;
        const size_t n = p.size();
        // This switch picks by even stride and ignores corners: of 1440 points it takes 0, 2, 4
        // and so on.
        if (envIs("HB_OLD_EDGETHIN", "1")) {
            for (int i = 0; i < MaxPolygon; ++i)
                kept.push_back(p[size_t(i * (double(n) / MaxPolygon))]);
        } else {
            std::vector<bool> corner(n);
            std::vector<size_t> corners;
            for (size_t i = 0; i < n; ++i) {
                // A sine of 0.017 is a turn of about one degree, the same limit the edge table
                // uses for its corners. A corner thinned away here could not be mitred there.
                corner[i] = turnAt(p, i).sharper(0.017);
                if (corner[i])
                    corners.push_back(i);
            }
            const size_t nc = corners.size();
            // With more corners than the limit, the corners themselves are thinned evenly: 1000
            // corners give a stride of 1.39 and the picks 0, 1, 2, 4.
            if (nc >= size_t(MaxPolygon)) {
                for (int i = 0; i < MaxPolygon; ++i)
                    kept.push_back(p[corners[size_t(i * (double(nc) / MaxPolygon))]]);
            } else {
                const size_t ns = n - nc;
                // The places the corners leave free are spread over the smooth points. With 2000
                // points and 120 corners the stride is 1880 / 600 = 3.13, so smooth points 0, 4,
                // 7, 10 and so on stay.
                const double stride = ns > 0 ? double(ns) / double(MaxPolygon - int(nc)) : 0;
                double next = 0;
                size_t smooth = 0;
                for (size_t i = 0; i < n; ++i) {
                    if (corner[i]) {
                        kept.push_back(p[i]);
                        continue;
                    }
                    // Only smooth points advance the counter, so a cluster of corners does not
                    // shift the spacing between them.
                    if (stride > 0 && double(smooth) >= next) {
                        kept.push_back(p[i]);
                        next += stride;
                    }
                    ++smooth;
                }
            }
        }
        if (kept.size() > 2)
            p.swap(kept);
    }
    o.afterThin = int(p.size());
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const Pt& a = p[i];
        const Pt& b = p[(i + 1) % n];
        o.orient += a.x * b.y - b.x * a.y;
    }
    // Convex means that every turn goes the way of the whole outline; cross products below 1e-9
    // count as straight and are passed over.
    o.convex = n >= 3;
    for (size_t i = 0; i < n && o.convex; ++i) {
        const Turn t = turnAt(p, i);
        if (std::fabs(t.cross) >= 1e-9 && (t.cross > 0) != (o.orient > 0))
            o.convex = false;
    }
    return o;
}

// An edge with its line in normal form: n.x * x + n.y * y - o is the signed distance to the line,
// positive outside.
struct Edge {
    Pt n; // unit outward normal
    double o = 0;
    Pt p, q;
    // The bounding box decides which buckets list the edge and lets the search reject it without a
    // projection.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool corner = false; // a sharp convex corner at q
};

// The edges of the outline with their outward normals, and a bucket grid
// over them for the nearest-edge search.
struct EdgeTable {
    // Edges stay in outline order, as the corner test and the mitre reach neighbours by index,
    // wrapping at the end.
    std::vector<Edge> edges;
    double cs = 1;
    double minX = 0, minY = 0;
    int nx = 0, ny = 0;
    // Row-major, nx * ny lists of edge indices. An edge is listed in every bucket its bounding box
    // touches.
    std::vector<std::vector<int>> buckets;

    bool empty() const { return edges.empty(); }

    // Expects an outline with orient other than 0 and an empty table, since edges are appended.
    void build(const Outline& o, double cellSize)
    {
        const std::vector<Pt>& p = o.points;
        const size_t n = p.size();
        for (size_t i = 0; i < n; ++i) {
            const Pt& a = p[i];
            const Pt& b = p[(i + 1) % n];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len = std::hypot(dx, dy);
            // The normal divides by the length. Leaving the edge out here, before corners are
            // marked, also makes its two neighbours adjacent.
            if (len < 1e-9)
                continue;
            Edge e;
            // For the square (0,0), (4,0), (4,4), (0,4) orient is 32 and the first edge gets the
            // normal (0,-1) with o = 0; the point (2,-3) then lies 3 units outside.
            e.n = o.orient > 0 ? Pt{dy / len, -dx / len} : Pt{-dy / len, dx / len};
            e.o = e.n.x * a.x + e.n.y * a.y;
            e.p = a;
            e.q = b;
            e.minX = std::min(a.x, b.x);
            e.maxX = std::max(a.x, b.x);
            e.minY = std::min(a.y, b.y);
            e.maxY = std::max(a.y, b.y);
            edges.push_back(e);
        }
        const size_t m = edges.size();
        for (size_t e = 0; e < m; ++e) {
            const Edge& a = edges[e];
            const Edge& b = edges[(e + 1) % m];
            const Pt u1{a.q.x - a.p.x, a.q.y - a.p.y}, u2{b.q.x - b.p.x, b.q.y - b.p.y};
            const double l = std::hypot(u1.x, u1.y) * std::hypot(u2.x, u2.y);
            const double cross = u1.x * u2.y - u1.y * u2.x;
            // Only convex corners are marked: outside them the plain distance has round contours,
            // while outside a concave corner its contours already meet at an angle.
            edges[e].corner = l > 0 && std::fabs(cross) / l > 0.017 && (cross > 0) == (o.orient > 0);
        }
        if (edges.empty())
            return;
        cs = std::max(cellSize, 1.0);
        double maxX = edges[0].maxX, maxY = edges[0].maxY;
        minX = edges[0].minX;
        minY = edges[0].minY;
        for (const Edge& e : edges) {
            minX = std::min(minX, e.minX);
            minY = std::min(minY, e.minY);
            maxX = std::max(maxX, e.maxX);
            maxY = std::max(maxY, e.maxY);
        }
        // One bucket more than the span needs, so a maximum lying on a boundary still has its own:
        // a span of 10 with cs = 4 gives 2 + 2 = 4. The cap holds each axis to 4096 buckets.
        auto count = [&](double span) {
            const double q = std::floor(span / cs);
            return q < 0 ? 1 : int(std::min(q, 4094.0)) + 2;
        };
        nx = count(maxX - minX);
        ny = count(maxY - minY);
        buckets.assign(size_t(nx) * size_t(ny), {});
        // Clamping puts edges beyond a capped grid into the last bucket, so none is lost.
        auto index = [&](double v, double lo, int top) {
            const double q = std::floor((v - lo) / cs);
            return int(std::clamp(q, 0.0, double(top - 1)));
        };
        for (int e = 0; e < int(edges.size()); ++e) {
            const Edge& E = edges[size_t(e)];
            const int c0 = index(E.minX, minX, nx), c1 = index(E.maxX, minX, nx);
            const int r0 = index(E.minY, minY, ny), r1 = index(E.maxY, minY, ny);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    buckets[size_t(r) * size_t(nx) + size_t(c)].push_back(e);
        }
    }

    // Squared distance to the segment, not to its line: from the edge (0,0)-(4,0) to (7,4) the
    // projection 1.75 is clamped to 1, which gives 9 + 16 = 25.
    static double segmentDistance2(const Edge& e, Pt c)
    {
        const double dx = e.q.x - e.p.x, dy = e.q.y - e.p.y;
        const double l2 = dx * dx + dy * dy;
        double t = l2 == 0 ? 0 : (dx * (c.x - e.p.x) + dy * (c.y - e.p.y)) / l2;
        t = std::clamp(t, 0.0, 1.0);
        const double px = e.p.x + t * dx - c.x, py = e.p.y + t * dy - c.y;
        return px * px + py * py;
    }

    // The index of the edge nearest to c.
    int nearest(Pt c) const
    {
        double best = 1e300;
        int found = -1;
        // The distance to the bounding box is never more than that to the edge, so an edge whose
        // box is no nearer than the best can be passed over. On a tie the edge met first stays;
        // mitred looks at both neighbours, so either edge of a shared corner will do.
        auto consider = [&](int e, bool boxTest) {
            const Edge& E = edges[size_t(e)];
            if (boxTest) {
                const double dx = std::max({c.x - E.maxX, E.minX - c.x, 0.0});
                const double dy = std::max({c.y - E.maxY, E.minY - c.y, 0.0});
                if (dx * dx + dy * dy >= best)
                    return;
            }
            const double d = segmentDistance2(E, c);
            if (d < best) {
                best = d;
                found = e;
            }
        };
        // Quotients truncated toward zero, as the buckets were counted.
        const int r = std::min(int((c.y - minY) / cs), ny - 1);
        const int col = std::min(int((c.x - minX) / cs), nx - 1);
        // Two buckets each way hold every edge closer than 2 * cs, also for points outside the
        // grid.
        for (int rr = std::max(r - 2, 0); rr <= std::min(std::max(r, 0) + 2, ny - 1); ++rr)
            for (int cc = std::max(col - 2, 0); cc <= std::min(std::max(col, 0) + 2, nx - 1); ++cc)
                for (int e : buckets[size_t(rr) * size_t(nx) + size_t(cc)])
                    consider(e, true);
        // Far from the outline the window may hold no edge; then all are measured. The result is
        // -1 only when no edge gives a usable distance, as with an empty table.
        if (found < 0)
            for (int e = 0; e < int(edges.size()); ++e)
                consider(e, false);
        return found;
    }

    // The distance (board units, positive outward) that keeps the band's
    // contours mitred outside a sharp convex corner near c; 0 when none.
    double mitred(Pt c) const
    {
        const int b = nearest(c);
        if (b < 0)
            return 0;
        const int m = int(edges.size());
        const Edge& eb = edges[size_t(b)];
        const Edge& next = edges[size_t((b + 1) % m)];
        const Edge& prev = edges[size_t((b + m - 1) % m)];
        // A corner is stored on the edge that ends there, so the previous edge's flag speaks for
        // the start of this one.
        if (!eb.corner && !prev.corner)
            return 0;
        // The larger of the two line distances keeps contours parallel to both edges until they
        // meet: a point 3 units beyond each side of a right-angled corner gets 3, where the
        // straight distance to the corner is 4.24.
        double d = eb.n.x * c.x + eb.n.y * c.y - eb.o;
        if (eb.corner)
            d = std::max(d, next.n.x * c.x + next.n.y * c.y - next.o);
        if (prev.corner)
            d = std::max(d, prev.n.x * c.x + prev.n.y * c.y - prev.o);
        return d;
    }
};

// Down to the next multiple of g at or below v (toward negative infinity).
long long floorTo(long long v, long long g)
{
    // Integer division rounds toward zero, which is up for negative values: -7 / 4 is -1, and as
    // -4 is above -7 the quotient becomes -2 and the result -8.
    const long long q = v / g;
    return (q * g > v ? q - 1 : q) * g;
}

} // namespace

EdgeProfileSurface::EdgeProfileSurface() : HeightSurface(TypeEdgeProfile)
{
    itemName = QStringLiteral("Edge Profile");
    _patternDepth = 1;
    regionChanged = true;
}

bool EdgeProfileSurface::operator==(const Surface& other) const
{
    const auto* o = dynamic_cast<const EdgeProfileSurface*>(&other);
    if (!o)
        return false;
    // The base comparison, without the depth of the last fill: two profiles
    // of the same settings are the same, whenever they were last filled.
    Surface mine(TypeNone), theirs(TypeNone);
    // Both sides are copied into plain base objects so that the depth and rise can be levelled
    // without touching either surface.
    static_cast<Surface&>(mine) = static_cast<const Surface&>(*this);
    static_cast<Surface&>(theirs) = static_cast<const Surface&>(*o);
    theirs._patternDepth = mine._patternDepth;
    theirs._patternRise = mine._patternRise;
    if (!mine.Surface::operator==(theirs))
        return false;
    return profile == o->profile && depth == o->depth && width == o->width && clear == o->clear &&
           inset == o->inset && side == o->side;
}

float EdgeProfileSurface::getPatternRise() const
{
    // Reads 0 until a fill has built a pattern, and again after one that built nothing.
    return pattern && pattern->body ? pattern->body->rise : 0.0f;
}

void EdgeProfileSurface::followMirrorSource(const Surface& source, int* x, int* y)
{
    const auto* s = dynamic_cast<const EdgeProfileSurface*>(&source);
    if (!s)
        return;
    // Subtracts the offsets the source's fill recorded. If that fill had origin 100 and placed its
    // pattern at 92, the offset is 8, and a copy at 300 places its pattern at 292.
    _patternDepth = s->_patternDepth;
    *x -= s->regionOffsetX;
    *y -= s->regionOffsetY;
}

QList<QPointF> EdgeProfileSurface::outlinePolygon(Carving* carving)
{
    QList<QPointF> out;
    for (const Pt& p : outlineOf(carving).points)
        out.append(QPointF(p.x, p.y));
    return out;
}

// ---- Record part ----

bool EdgeProfileSurface::save(Fio* header, Fio* detail) const
{
    // A repeated occurrence is the head and tag alone.
    const bool body = !header->findTag(RecordMagic, const_cast<Surface*>(static_cast<const Surface*>(this)));
    // The pattern is never stored: it is built again at every render.
    if (!Surface::save(header, detail, FlagNotBuilt))
        return false;
    if (!body)
        return true;
    // The order must match load, with inset last because older records end before it. Values are
    // rounded to float: a depth of 0.1 comes back as about 0.1000000015 and no longer compares
    // equal to the 0.1 that was saved.
    return header->writeInt(profile) && header->writeFloat(double(float(depth))) &&
           header->writeFloat(double(float(width))) && header->writeFloat(double(float(clear))) &&
           header->writeInt(side) && header->writeInt(_patternDepth) &&
           header->writeFloat(double(float(inset)));
}

bool EdgeProfileSurface::load(Fio* fio, bool header, bool detail, int version, int flags)
{
    bool known = false;
    // known serves as the result both ways: a repeated occurrence has no body left to read and
    // returns true, an unreadable head returns false.
    if (!readHead(fio, header, TypeEdgeProfile, &version, &flags, &known) || known)
        return known;
    // A damaged part leaves the surface as it was.
    const EdgeProfileSurface before(*this);
    if (!Surface::load(fio, header, detail, version, flags))
        return false;
    if (detail) {
        // Read into locals, so this class's fields change only once all six values have arrived.
        int p = 0, s = 0, d = 0;
        float de = 0, wi = 0, cl = 0;
        if (!fio->readInt(&p) || !fio->readFloat(&de) || !fio->readFloat(&wi) || !fio->readFloat(&cl) ||
            !fio->readInt(&s) || !fio->readInt(&d)) {
            *this = before;
            return false;
        }
        profile = p;
        depth = double(de);
        width = double(wi);
        clear = double(cl);
        side = s;
        _patternDepth = d;
        // Records before version 7 have no inset; 0 gives them a profile without a step or ledge.
        if (version >= 7) {
            float in = 0;
            if (!fio->readFloat(&in))
                return false;
            inset = double(in);
        } else {
            inset = 0;
        }
    }
    markRefill();
    return true;
}

// ---- Fill ----

Pattern* EdgeProfileSurface::fill(float upi, int, int, int* x, int* y)
{
    *pattern = Pattern();
    Carving* carving = Carving::fromSurfaceCarving(_regionCarv);
    // From here on an early return hands back the empty pattern and leaves the caller's origin and
    // the region offsets alone. The negated comparisons also turn away a NaN scale.
    const bool finite =
        std::isfinite(depth) && std::isfinite(width) && std::isfinite(clear) && std::isfinite(inset);
    if (!carving || !finite || !(depth > 0) || !(width > 0) || !(upi > 0))
        return pattern;
    // A depth no board could have (a damaged record) builds nothing.
    const double depthUnits = double(upi) * depth;
    // The limit also keeps the later rounding of the depth to int within range.
    if (depthUnits >= double(INT_MAX / 2))
        return pattern;

    // The region: positive inside the outline, with its cell (0, 0) at the
    // origin it reports (the mask window may start before the carving's extent).
    int x0 = *x, y0 = *y, Wp = 0, Hp = 0;
    const Pattern region = carving->patternize(&x0, &y0, &Wp, &Hp);
    const Pattern::Data* rb = region.body;
    if (!rb || !rb->grid)
        return pattern;
    Wp = region.width();
    Hp = region.height();
    if (Wp < 1 || Hp < 1)
        return pattern;

    const CarvingBoard* board = carving->board();
    const int ssf = board ? std::max(1, board->cellFactor()) : 1;
    int g = 1, k = 0;
    // g becomes the largest power of two not above the cell factor, and k its shift: a factor of 6
    // gives g = 4 and k = 2, a factor of 1 gives g = 1 and k = 0.
    while (g <= ssf / 2) {
        g *= 2;
        ++k;
    }

    const bool ledgeKind = profile != PictureCarving::Bead && profile != PictureCarving::BeadAndCove &&
                           profile != PictureCarving::RomanOgee;
    // The ledge is as wide as the inset, but no wider than the depth. The bead, the bead and cove
    // and the Roman ogee get no ledge, though the step in height further down applies to them too.
    const double setback = inset > 0 && ledgeKind ? std::min(inset, depth) : 0;
    const double E = width + setback;
    // The grid must reach past the outline as far as something is cut outside it: the whole band
    // for an outside profile, the clearance strip for an inside one.
    const double M = std::max(side == 1 ? E : clear, 0.0);
    const double cUnits = std::ceil(M * upi);
    // Cell counts in 64 bits: a region beyond the budget is refused before
    // anything is allocated (a 32-bit count wraps for large regions).
    const long long budgetSide = MaxCells;
    long long m = 0, gw = 0, gh = 0;
    // Tested as a double first, because converting a value too large for long long is undefined.
    bool fits = cUnits < double(budgetSide);
    if (fits) {
        const long long c = static_cast<long long>(cUnits);
        // The margin is whole cells plus two spare ones: 10 units with g = 4 give 3 + 2 cells, so
        // m = 20. A region 101 wide then needs (101 + 40 + 3) / 4 = 36 cells.
        m = g * ((c + g - 1) / g + 2);
        gw = (Wp + 2 * m + g - 1) / g;
        gh = (Hp + 2 * m + g - 1) / g;
        fits = gw <= budgetSide && gh <= budgetSide && gw * gh <= MaxCells && gw * g <= INT_MAX &&
               gh * g <= INT_MAX;
    }
    if (!fits) {
        qWarning("EdgeProfile: the region of %d x %d units with a margin of %.0f units needs more than %lld "
                 "cells; no profile is built",
                 Wp, Hp, cUnits, MaxCells);
        return pattern;
    }
    const long long N = gw * gh;
    const int GW = int(gw), GH = int(gh), G = g, mm = int(m);

    // Samples the region at the cell's centre: with G = 4 and mm = 20, cell 5 reads region column
    // 2. Margin cells fall off the region and count as outside.
    const auto insideAt = [&](long long i, long long j) {
        const long long rx = i * G + G / 2 - mm, ry = j * G + G / 2 - mm;
        if (rx < 0 || ry < 0 || rx >= Wp || ry >= Hp)
            return false;
        // An unreduced grid without a profile is read directly; otherwise cell() works out the
        // value.
        const float v = rb->reduceShift == 0 && rb->profile.isEmpty()
                            ? rb->grid[size_t(rx) + size_t(ry) * size_t(rb->gridWidth)]
                            : rb->cell(int(rx), int(ry));
        return v > 0;
    };

    Pattern made;
    std::vector<unsigned char> mask;
    std::vector<double> dist;
    try {
        made =
            Pattern::makeReduced(QStringLiteral("Edge profile"), GW * G, GH * G, nullptr, k, int(FullScale));
        mask.resize(size_t(N));
    } catch (const std::bad_alloc&) {
        qWarning("EdgeProfile: no memory for a %d x %d grid; no profile is built", GW, GH);
        return pattern;
    }
    if (!made.body || !made.body->grid) {
        qWarning("EdgeProfile: no memory for a %d x %d grid; no profile is built", GW, GH);
        return pattern;
    }
    // Points into made, which must outlive the passes. Cells they skip are not written and keep
    // what makeReduced put there.
    float* out = made.body->grid;
    // Each band writes its own rows, so no locking is needed; whole bytes matter here, since
    // packed bits would be shared between threads.
    RowThreads::run(GH, N, [&](int first, int last) {
        for (int j = first; j < last; ++j)
            for (int i = 0; i < GW; ++i)
                mask[size_t(j) * size_t(GW) + size_t(i)] = insideAt(i, j) ? 1 : 0;
    });

    const Outline poly = outlineOf(carving);
    const bool debug = !qEnvironmentVariableIsEmpty("HB_EDGEPROFILE_DEBUG");
    if (debug)
        qDebug("EdgeProfile: poly raw=%d afterTurnFilter=%d afterThin=%d  convex=%d orient=%g  side=%s  "
               "width=%.4f depth=%.4f clear=%.4f inset=%.4f",
               poly.raw, poly.afterTurn, poly.afterThin, int(poly.convex), poly.orient,
               side == 0 ? "Inside" : "Outside", width, depth, clear, inset);
    EdgeTable table;
    // Without an orientation there are no outward normals, so the table stays empty. The switch
    // limits mitres to wholly convex outlines. Buckets are as wide as the wider band, which lets
    // the nearest-edge window cover two band widths.
    if (!poly.points.empty() && poly.orient != 0 && (poly.convex || !envIs("HB_OLD_EDGEMITRE", "1")))
        table.build(poly, std::max(clear, E) * upi);

    // The drop at the top of the profile: depth 0.25 with inset 0.05 drops 0.05 at once and leaves
    // 0.2 for the curve.
    const double step = std::max(0.0, std::min(depth, inset));
    const PictureCarving::Profile kind =
        profile >= PictureCarving::Bevel && profile <= PictureCarving::RomanOgee
            ? PictureCarving::Profile(profile)
            : PictureCarving::Bevel;
    const double aspect = (depth - step) / width;
    // Takes the signed distance to the line in inches, positive inside, and flips it for an
    // outside profile so that s grows from the line into the band. In order: the profile, the
    // ledge at step depth, the cleared strip at full depth, and 0 for no relief.
    const auto value = [&](double v) -> float {
        const double s = side == 1 ? -v : v;
        double D;
        if (s >= 0 && s < width)
            D = step + (depth - step) * PictureCarving::profileDrop(kind, 1 - s / width, aspect);
        else if (setback > 0 && s >= width && s < E)
            D = step;
        else if (s < 0 && -s < clear)
            D = depth;
        else
            return 0.0f;
        // The floor of 1 keeps full depth apart from 0, which means no relief. With depth 0.25 and
        // a drop of 0.1 the result is 0.6 of full scale, about 629146.
        return float(std::max((1 - D / depth) * FullScale, 1.0));
    };
    // Inches per cell, while reach is in inches and gx0, gy0 are the board coordinates of the
    // first cell's centre.
    const double unit = double(G) / upi;
    const double reach = 3 * std::max(clear, E);
    const double gx0 = double(x0) - mm + G / 2.0, gy0 = double(y0) - mm + G / 2.0;

    // Inside cells from their distance to the outside, then outside cells
    // from theirs to the inside. Nothing is worked farther than `far` from
    // the line.
    const double far = std::max(clear, E) / unit + 0.5;
    for (int pass = 0; pass < 2; ++pass) {
        // Inverting the mask swaps targets and worked cells, so one loop serves both sides and
        // each cell is written in one pass at most.
        if (pass == 1)
            for (unsigned char& b : mask)
                b = b ? 0 : 1;
        try {
            distanceTransform(mask.data(), GW, GH, dist);
        } catch (const std::bad_alloc&) {
            qWarning("EdgeProfile: no memory for the distances of a %d x %d grid; no profile is built", GW,
                     GH);
            return pattern;
        }
        // Outside, the mitre may bring a cell within reach of the line from
        // up to sqrt(2) times as far: those within reach are all looked at.
        const double outer = table.empty() ? far + 2 : std::max(far, reach / unit + 0.5) + 2;
        // Compared as squares, which spares the root for most skipped cells.
        const double skip = pass == 0 ? far * far : outer * outer;
        RowThreads::run(GH, N, [&](int first, int last) {
            for (int j = first; j < last; ++j) {
                const size_t row = size_t(j) * size_t(GW);
                for (int i = 0; i < GW; ++i) {
                    // 1: inside in the first pass, outside in the second.
                    const double d2 = dist[row + size_t(i)];
                    if (mask[row + size_t(i)] != 1 || d2 >= skip)
                        continue;
                    // Distances run between cell centres, and the line is taken to lie half a cell
                    // before the nearest centre on the other side: neighbours with d2 = 1 are half
                    // a cell from it. At G = 4 and 200 units per inch that is 0.01 in.
                    double v = (std::sqrt(d2) - 0.5) * unit;
                    if (pass == 1) {
                        v = -v;
                        if (!table.empty() && -v < reach) {
                            const Pt c{gx0 + double(i) * G, gy0 + double(j) * G};
                            const double md = table.mitred(c);
                            // The mitre only moves a cell nearer to the line, never away: at 100
                            // units per inch a cell about 0.0424 in off a right-angled corner, 3
                            // units beyond each side, becomes -0.03. A result of 0 means no corner
                            // nearby.
                            if (md > 0 && v < -md / upi)
                                v = -md / upi;
                        }
                    }
                    out[row + size_t(i)] = value(v);
                }
            }
        });
    }
    dist.clear();
    dist.shrink_to_fit();

    std::vector<long long> bandCounts(size_t(GH), 0);
    RowThreads::run(GH, N, [&](int first, int last) {
        long long n = 0;
        for (size_t c = size_t(first) * size_t(GW); c < size_t(last) * size_t(GW); ++c)
            n += out[c] != 0;
        // Bands start at different rows, so each has its own slot and the sum needs no lock; the
        // other slots stay 0.
        bandCounts[size_t(first)] = n;
    });
    long long carrying = 0;
    for (long long n : bandCounts)
        carrying += n;
    const double percent = 100.0 * double(carrying) / double(std::max(N, 1LL));
    if (debug)
        qDebug("EdgeProfile: %lld of %lld cells carry profile (%.1f%%)", carrying, N, percent);
    const QByteArray dump = qgetenv("HB_EDGEPROFILE_DUMP");
    if (!dump.isEmpty()) {
        // The variable is a path prefix, and the grid size goes into the name because the raw
        // row-major floats carry no header. A failure to open is passed over.
        QFile file(QString::fromLocal8Bit(dump) + QStringLiteral("_%1x%2.raw").arg(GW).arg(GH));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(reinterpret_cast<const char*>(out), qint64(N) * qint64(sizeof(float)));
    }
    qDebug("EdgeProfile build: thread=%p shape=%dx%d at (%d,%d) upi=%g ssf=%d g=%d margin=%d grid=%dx%d "
           "poly=%d/%d/%d convex=%d side=%d profile=%d w=%.3f d=%.3f clear=%.3f inset=%.3f cells=%.1f%%",
           static_cast<void*>(QThread::currentThread()), Wp, Hp, x0, y0, double(upi), ssf, G, mm, GW, GH,
           poly.raw, poly.afterTurn, poly.afterThin, int(poly.convex), side, profile, width, depth, clear,
           inset, percent);

    made.setRise(float(depth));
    *pattern = made;
    _patternDepth = int(std::lround(depthUnits));
    // The origin is aligned downward to whole cells: x0 = 101, mm = 20 and G = 4 give 81, then 80.
    const long long X = floorTo(static_cast<long long>(x0) - mm, G);
    const long long Y = floorTo(static_cast<long long>(y0) - mm, G);
    // Against the origin the carving passed: a mirror copy of this carving
    // finds its pattern from its own origin with the same offsets.
    regionOffsetX = int(*x - X);
    // Taken before the origin is overwritten just below; followMirrorSource subtracts these
    // offsets again.
    regionOffsetY = int(*y - Y);
    *x = int(X);
    *y = int(Y);
    return pattern;
}

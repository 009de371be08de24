// Cutting a mesh by two horizontal planes into the piece between them, each cut
// closed by flat cap facets so that the piece stays a solid that can be carved.
#include "mesh/StlShape.h"

#include "mesh/EarClip.h"

#include "geometry/legacy/Plane3d.h"
#include "geometry/legacy/SpaceFunctions.h"
#include "geometry/legacy/Vector3d.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using P3 = Point3d<double>;

// Where a vertex lies against the slab.
enum class SlabSide { Below, Inside, Above };

// One clip of a facet: the slab's two planes and the crossings of its edges.
struct SlabClip {
    double low, high;
    Plane3d lowPlane, highPlane;
    bool failed = false;

    SlabClip(double l, double h) : low(l), high(h)
    {
        lowPlane.set(0, 0, 1, -low);
        highPlane.set(0, 0, 1, -high);
    }
    SlabSide side(const P3& p) const
    {
        return p.z < low ? SlabSide::Below : p.z > high ? SlabSide::Above : SlabSide::Inside;
    }
    // The plane an outside vertex lies beyond, as its height.
    double planeOf(SlabSide s) const { return s == SlabSide::Below ? low : high; }
    // The crossing of the edge a -> b with the plane z = h; z is set to exactly
    // h so that later comparisons with the plane heights hold.
    P3 cross(const P3& a, const P3& b, double h)
    {
        P3 out;
        if (!planeIntersect(Vector3d<double>(a, b), h == low ? lowPlane : highPlane, &out)) {
            failed = true;
            return a;
        }
        out.z = h;
        return out;
    }
};

StlFile::Facet piece(const StlFile::Facet& source, const P3& a, const P3& b, const P3& c)
{
    StlFile::Facet f;
    f.normal = source.normal;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    f.attribute = 0;
    return f;
}

int onPlaneCount(const StlFile::Facet& f, double h)
{
    return int(f.vertex[0].z == h) + int(f.vertex[1].z == h) + int(f.vertex[2].z == h);
}

// Two ends meet when they agree within 1e-9 on each coordinate.
constexpr double SliceMeet = 1e-9;

bool meets(const P3& a, const P3& b)
{
    return std::fabs(a.x - b.x) <= SliceMeet && std::fabs(a.y - b.y) <= SliceMeet &&
           std::fabs(a.z - b.z) <= SliceMeet;
}

// For each segment, the segments whose end meets its start. Both kinds of
// point are sorted alike, by their 1e-9 column in x and then by y (every end
// of one plane has the same z), and merged: a point's matches lie in its own
// column or a neighbouring one, within 1e-9 in y. Sorted runs are read in
// order, where a lookup per loop step would jump about memory.
class SegmentLinks {
public:
    explicit SegmentLinks(const QList<StlShape::Segment>& segs)
    {
        const size_t n = size_t(segs.size());
        struct Key {
            std::int64_t column;
            double y;
            int index;
            bool operator<(const Key& o) const
            {
                return column != o.column ? column < o.column : y != o.y ? y < o.y : index < o.index;
            }
        };
        std::vector<Key> starts(n), ends(n);
        for (size_t i = 0; i < n; ++i) {
            starts[i] = {column(segs[qsizetype(i)].start.x), segs[qsizetype(i)].start.y, int(i)};
            ends[i] = {column(segs[qsizetype(i)].end.x), segs[qsizetype(i)].end.y, int(i)};
        }
        std::sort(starts.begin(), starts.end());
        std::sort(ends.begin(), ends.end());
        std::vector<std::pair<int, int>> pairs; // a segment, and one whose end meets its start
        pairs.reserve(n);
        for (std::int64_t d = -1; d <= 1; ++d) {
            size_t lo = 0;
            for (const Key& a : starts) {
                const std::int64_t c = a.column + d;
                const double y0 = a.y - SliceMeet, y1 = a.y + SliceMeet;
                while (lo < n && (ends[lo].column < c || (ends[lo].column == c && ends[lo].y < y0)))
                    ++lo;
                for (size_t k = lo; k < n && ends[k].column == c && ends[k].y <= y1; ++k)
                    if (ends[k].index != a.index &&
                        meets(segs[ends[k].index].end, segs[a.index].start))
                        pairs.emplace_back(a.index, ends[k].index);
            }
        }
        m_offsets.assign(n + 1, 0);
        for (const auto& [from, to] : pairs)
            ++m_offsets[size_t(from) + 1];
        for (size_t i = 1; i <= n; ++i)
            m_offsets[i] += m_offsets[i - 1];
        m_links.resize(pairs.size());
        std::vector<size_t> fill(m_offsets.begin(), m_offsets.end() - 1);
        for (const auto& [from, to] : pairs)
            m_links[fill[size_t(from)]++] = to;
    }
    // Calls f(index) for every segment whose end meets the start of `segment`.
    template <typename F> void forEachBefore(int segment, F f) const
    {
        for (size_t k = m_offsets[size_t(segment)]; k < m_offsets[size_t(segment) + 1]; ++k)
            f(m_links[k]);
    }

private:
    // Far coordinates share the outermost columns; the exact test still decides.
    static std::int64_t column(double v)
    {
        const double c = std::floor(v / SliceMeet);
        if (!(c > -4e18))
            return std::int64_t(-4e18);
        if (c > 4e18)
            return std::int64_t(4e18);
        return std::int64_t(c);
    }

    std::vector<size_t> m_offsets;
    std::vector<int> m_links;
};

// Twice the loops' total signed area seen from above (each loop closed by
// repeating its first point): the way their cap faces.
double loopsArea(const QList<P3>& points)
{
    double area = 0;
    qsizetype first = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (i == first)
            continue;
        const P3& q = points[i - 1];
        const P3& p = points[i];
        area += q.x * p.y - p.x * q.y;
        if (p == points[first])
            first = i + 1; // the next loop starts after the repeated point
    }
    return area;
}

// The one loop of `points` (without its closing repeat), or nothing when they
// hold several.
std::vector<P3> singleLoop(const QList<P3>& points)
{
    std::vector<P3> loop;
    if (points.isEmpty())
        return loop;
    loop.reserve(size_t(points.size()));
    loop.push_back(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (points[i] == points.first())
            return i + 1 == points.size() ? loop : std::vector<P3>();
        loop.push_back(points[i]);
    }
    return loop;
}

// From this many corners on, a cap of one loop is clipped into ears: the
// tessellator's sweep slows down with every edge a sweep line crosses, and
// an outline of thousands of spikes makes it take minutes.
constexpr size_t EarClipCorners = 512;

using TessFn = void (*)();

void tessVertex(void* vertex, void* polygon)
{
    static_cast<StlShape::Polygon*>(polygon)->_vertex(static_cast<const double*>(vertex));
}

void tessEdgeFlag(GLboolean, void*)
{
    // Registered so that the tessellator hands out independent triangles only.
}

void tessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* polygon)
{
    *out = static_cast<StlShape::Polygon*>(polygon)->_combine(coords);
}

} // namespace

QList<StlFile::Facet> splitFacetAtPlane(const StlFile::Facet& facet, double low, double high)
{
    SlabClip clip(low, high);
    const P3* v = facet.vertex;
    const SlabSide s[3] = {clip.side(v[0]), clip.side(v[1]), clip.side(v[2])};
    int inside = 0;
    for (SlabSide x : s)
        inside += x == SlabSide::Inside;
    QList<StlFile::Facet> out;
    if (inside == 3) {
        out.append(facet);
        return out;
    }
    if (inside == 2) {
        int o = 0;
        while (s[o] == SlabSide::Inside)
            ++o;
        const P3& O = v[o];
        const P3& I1 = v[(o + 1) % 3];
        const P3& I2 = v[(o + 2) % 3];
        const double h = clip.planeOf(s[o]);
        const bool on1 = I1.z == h, on2 = I2.z == h;
        if (on1 && on2)
            return out;
        if (!on1 && !on2) {
            const P3 A = clip.cross(I2, O, h), B = clip.cross(O, I1, h);
            if (clip.failed)
                return out;
            out.append(piece(facet, I1, I2, A));
            out.append(piece(facet, A, B, I1));
            return out;
        }
        const P3 X = on1 ? clip.cross(I2, O, h) : clip.cross(O, I1, h);
        if (!clip.failed)
            out.append(piece(facet, X, I1, I2));
        return out;
    }
    if (inside == 1) {
        int l = 0;
        while (s[l] != SlabSide::Inside)
            ++l;
        const int m = (l + 1) % 3, hI = (l + 2) % 3;
        const P3& L = v[l];
        const P3& M = v[m];
        const P3& H = v[hI];
        if (s[m] == s[hI]) {
            const double h = clip.planeOf(s[m]);
            if (L.z == h)
                return out;
            const P3 A = clip.cross(L, M, h), B = clip.cross(H, L, h);
            if (!clip.failed)
                out.append(piece(facet, L, A, B));
            return out;
        }
        const double hm = clip.planeOf(s[m]), hh = clip.planeOf(s[hI]);
        if (L.z != low && L.z != high) {
            const P3 A = clip.cross(L, M, hm), B = clip.cross(M, H, hm);
            const P3 C = clip.cross(M, H, hh), D = clip.cross(H, L, hh);
            if (clip.failed)
                return out;
            out.append(piece(facet, L, A, D));
            out.append(piece(facet, A, B, C));
            out.append(piece(facet, C, D, A));
            return out;
        }
        const double pl = L.z == low ? low : high;
        const double po = pl == low ? high : low;
        const bool fIsM = hm == po;
        const P3 A = clip.cross(M, H, pl), B = clip.cross(M, H, po);
        const P3 C = clip.cross(L, fIsM ? M : H, po);
        if (clip.failed)
            return out;
        if (fIsM) {
            out.append(piece(facet, L, C, A));
            out.append(piece(facet, C, B, A));
        } else {
            out.append(piece(facet, C, L, A));
            out.append(piece(facet, A, B, C));
        }
        return out;
    }
    // None inside: either all beyond one plane (nothing) or one alone beyond
    // one plane and the other two beyond the other.
    int lone = -1;
    for (int i = 0; i < 3; ++i)
        if (s[i] != s[(i + 1) % 3] && s[i] != s[(i + 2) % 3])
            lone = i;
    if (lone < 0)
        return out;
    const P3& S = v[lone];
    const P3& P1 = v[(lone + 1) % 3];
    const P3& P2 = v[(lone + 2) % 3];
    const double hs = clip.planeOf(s[lone]), ho = clip.planeOf(s[(lone + 1) % 3]);
    const P3 A = clip.cross(S, P1, hs), B = clip.cross(S, P1, ho);
    const P3 C = clip.cross(P2, S, ho), D = clip.cross(P2, S, hs);
    if (clip.failed)
        return out;
    out.append(piece(facet, A, B, C));
    out.append(piece(facet, C, D, A));
    return out;
}

StlShape StlShape::slice(double low, double high, bool cap, unsigned int attribute) const
{
    StlShape result;
    result.matrix = matrix;
    QList<StlFile::Facet> lowerCut, upperCut;
    for (const StlFile::Facet& f : facets) {
        const double z0 = f.vertex[0].z, z1 = f.vertex[1].z, z2 = f.vertex[2].z;
        if ((z0 < low && z1 < low && z2 < low) || (z0 > high && z1 > high && z2 > high))
            continue;
        if ((z0 > low && z0 < high && z1 > low && z1 < high && z2 > low && z2 < high) ||
            (z0 == low && z1 == low && z2 == low) || (z0 == high && z1 == high && z2 == high)) {
            result.append(f);
            continue;
        }
        for (const StlFile::Facet& p : splitFacetAtPlane(f, low, high)) {
            result.append(p);
            if (!cap)
                continue;
            if (onPlaneCount(p, low) >= 2)
                lowerCut.append(p);
            if (onPlaneCount(p, high) >= 2)
                upperCut.append(p);
        }
    }
    result.patch(low, high, lowerCut, upperCut, attribute);
    return result;
}

void StlShape::patch(double low, double high, const QList<StlFile::Facet>& lowerCut,
                     const QList<StlFile::Facet>& upperCut, unsigned int attribute)
{
    // Cap corners are corners of pieces already appended: the extents stay.
    const auto capOf = [&](const QList<StlFile::Facet>& cut, double h) {
        if (cut.isEmpty())
            return;
        const EdgeList edges(cut, h);
        Polygon polygon(edges.segments, attribute);
        facets.append(polygon.triangulate());
    };
    capOf(lowerCut, low);
    capOf(upperCut, high);
}

StlShape::EdgeList::EdgeList(const QList<StlFile::Facet>& cut, double height)
{
    segments.reserve(cut.size());
    for (const StlFile::Facet& f : cut) {
        const bool on0 = f.vertex[0].z == height, on1 = f.vertex[1].z == height,
                   on2 = f.vertex[2].z == height;
        if (on0 && on1 && !on2)
            segments.append(Segment(f.vertex[0], f.vertex[1]));
        else if (on1 && on2 && !on0)
            segments.append(Segment(f.vertex[1], f.vertex[2]));
        else if (on2 && on0 && !on1)
            segments.append(Segment(f.vertex[2], f.vertex[0]));
    }
}

StlShape::Polygon::Polygon(QList<Segment> segs, unsigned int attr) : attribute(attr)
{
    // A cut edge with a non-finite end (a hostile file) can close no loop and
    // must not reach the tessellator.
    const auto finite = [](const P3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    segs.removeIf([&](const Segment& s) { return meets(s.start, s.end) || !finite(s.start) || !finite(s.end); });
    const int n = int(segs.size());
    if (n == 0)
        return;
    // Used segments are taken out of the list after each loop; keeping them
    // in place, flagged, leaves the cyclic order of the rest the same.
    const SegmentLinks links(segs);
    int remaining = n;
    int first = 0;
    std::vector<P3> loop;
    while (remaining > 0) {
        while (segs[first].used)
            ++first;
        const int s0 = first;
        loop.clear();
        loop.push_back(segs[s0].end);
        segs[s0].used = true;
        int usedHere = 1;
        int current = s0;
        bool abandoned = false;
        for (int step = 0; step < remaining; ++step) {
            const P3 want = segs[current].start;
            // The first match of a cyclic scan that starts after `current`.
            int next = -1;
            int bestGap = n;
            links.forEachBefore(current, [&](int i) {
                if (i == current || (i != s0 && segs[i].used) || !meets(segs[i].end, want))
                    return;
                const int gap = (i - current - 1 + n) % n;
                if (gap < bestGap) {
                    bestGap = gap;
                    next = i;
                }
            });
            if (next < 0) {
                // No end meets: bridge a gap below 1e-6 in x and y to the nearest end.
                double best = 0;
                const auto d2 = [&](int i) {
                    const double dx = segs[i].end.x - want.x, dy = segs[i].end.y - want.y;
                    return dx * dx + dy * dy;
                };
                if (current != s0 && d2(s0) < 1e10) {
                    next = s0;
                    best = d2(s0);
                }
                for (int i = 0; i < n; ++i) {
                    if (i == current || segs[i].used)
                        continue;
                    const double d = d2(i);
                    if (next < 0 || d < best) {
                        next = i;
                        best = d;
                    }
                }
                if (next < 0 || !(std::sqrt(best) < 1e-6)) {
                    abandoned = true;
                    break;
                }
            }
            if (next == s0)
                break;
            loop.push_back(segs[next].end);
            segs[next].used = true;
            ++usedHere;
            current = next;
        }
        remaining -= usedHere;
        if (abandoned)
            continue;
        loop.push_back(segs[s0].end);
        if (loop.size() >= 4)
            points.append(QList<P3>(loop.begin(), loop.end()));
    }
}

StlShape::Polygon::~Polygon()
{
    _deleteRecords();
}

void StlShape::Polygon::_deleteRecords()
{
    qDeleteAll(records);
    records.clear();
}

void StlShape::Polygon::_vertex(const double* xyz)
{
    corner[received] = P3(xyz[0], xyz[1], xyz[2]);
    if (++received < 3)
        return;
    received = 0;
    StlFile::Facet f;
    f.vertex[0] = corner[0];
    f.vertex[1] = corner[1];
    f.vertex[2] = corner[2];
    const double turn = (corner[1].x - corner[0].x) * (corner[2].y - corner[0].y) -
                        (corner[1].y - corner[0].y) * (corner[2].x - corner[0].x);
    // The tessellator hands out triangles without area where a loop runs
    // through collinear points (a cut across a flat side makes them); such a
    // triangle faces the way its cap does, not always down.
    const bool up = turn > 0 || (turn == 0 && _facingUp);
    f.normal = P3(0, 0, up ? 1 : -1);
    f.attribute = attribute;
    triangles.append(f);
}

double* StlShape::Polygon::_combine(const double xyz[3])
{
    auto* r = new std::array<double, 3>{xyz[0], xyz[1], xyz[2]};
    records.append(r);
    return r->data();
}

QList<StlFile::Facet> StlShape::Polygon::triangulate()
{
    triangles.clear();
    received = 0;
    _deleteRecords();
    if (points.isEmpty())
        return triangles;
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return triangles;
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessFn>(tessVertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessFn>(tessEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessFn>(tessCombine));
    _facingUp = loopsArea(points) > 0;
    if (const std::vector<P3> loop = singleLoop(points); loop.size() >= EarClipCorners) {
        std::vector<std::array<int, 3>> ears;
        if (EarClip::triangulate(loop, &ears)) {
            gluDeleteTess(tess);
            triangles.reserve(qsizetype(ears.size()));
            for (const auto& ear : ears)
                for (int corner : ear) {
                    const P3& p = loop[size_t(corner)];
                    const double xyz[3] = {p.x, p.y, p.z};
                    _vertex(xyz);
                }
            return triangles;
        }
    }
    gluTessBeginPolygon(tess, this);
    gluTessBeginContour(tess);
    // The tessellator keeps the records' addresses until the polygon ends.
    bool atStart = true;
    P3 start;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const P3& p = points[i];
        auto* r = new std::array<double, 3>{p.x, p.y, p.z};
        records.append(r);
        if (atStart) {
            start = p;
            atStart = false;
            gluTessVertex(tess, r->data(), r->data());
        } else if (p.x != start.x || p.y != start.y || p.z != start.z) {
            gluTessVertex(tess, r->data(), r->data());
        } else {
            atStart = true;
            if (i + 1 < points.size()) {
                gluTessEndContour(tess);
                gluTessBeginContour(tess);
            }
        }
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    _deleteRecords();
    return triangles;
}

// Cutting a mesh by two horizontal planes into the piece between them, each cut
// closed by flat cap facets so that the piece stays a solid that can be carved.
#include "mesh/StlShape.h"

#include "mesh/EarClip.h"
#include "mesh/HugePages.h"
#include "mesh/SharedJobs.h"

#include "geometry/legacy/Plane3d.h"
#include "geometry/legacy/SpaceFunctions.h"
#include "geometry/legacy/Vector3d.h"

#include <GL/glu.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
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
    // Pieces are only counted: crossings are found but not placed.
    bool counting = false;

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
        if (counting) {
            // Only whether the crossing exists and its height matter to a count.
            const Plane3d& plane = h == low ? lowPlane : highPlane;
            const double da = plane.distance(a), db = plane.distance(b);
            if ((da < 0 && db < 0) || (da > 0 && db > 0)) {
                failed = true;
                return a;
            }
            return P3(a.x, a.y, h);
        }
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

// Two ends meet when they agree within 1e-9 on each coordinate.
constexpr double SliceMeet = 1e-9;

bool meets(const P3& a, const P3& b)
{
    return std::fabs(a.x - b.x) <= SliceMeet && std::fabs(a.y - b.y) <= SliceMeet &&
           std::fabs(a.z - b.z) <= SliceMeet;
}

// The cut edges' end points, hashed by square cells of 1e-7 into an open
// table: the ends that meet a point (within 1e-9 in x and y) lie in its own
// cell or, when it is that close to a border, the next one. Distinct ends that
// close together are rare, so a cell holds few.
class EndIndex {
public:
    explicit EndIndex(const std::vector<StlShape::Polygon::Ends>& segs) : m_segs(segs)
    {
        const size_t n = segs.size();
        int bits = 1;
        while ((size_t(1) << bits) < 2 * n)
            ++bits;
        m_shift = 64 - bits;
        m_mask = (std::uint32_t(1) << bits) - 1;
        m_slots.reserve(size_t(m_mask) + 1);
        HugePages::advise(m_slots.data(), m_slots.capacity() * sizeof(Slot));
        m_slots.assign(size_t(m_mask) + 1, Slot{-1, 0});
        std::vector<std::uint64_t> keys(n);
        for (size_t i = 0; i < n; ++i)
            keys[i] = key(cell(segs[i][1].x), cell(segs[i][1].y));
        for (size_t i = 0; i < n; ++i) {
            // The table is far larger than a cache: its slots are asked for ahead.
            if (i + Ahead < n)
                __builtin_prefetch(&m_slots[keys[i + Ahead] >> m_shift], 1);
            std::uint32_t b = std::uint32_t(keys[i] >> m_shift);
            while (m_slots[b].edge >= 0)
                b = (b + 1) & m_mask;
            m_slots[b] = {int(i), std::uint32_t(keys[i])};
        }
    }
    // Asks for the table's slots that a later lookup of `p` reads first.
    void prepare(const P3& p) const
    {
        __builtin_prefetch(&m_slots[key(cell(p.x - SliceMeet), cell(p.y - SliceMeet)) >> m_shift]);
    }
    // Calls f(index) for every edge whose end meets `p` (a finite point).
    template <typename F> void forEachEndAt(const P3& p, F f) const
    {
        const double c[2] = {cell(p.x - SliceMeet), cell(p.x + SliceMeet)};
        const double r[2] = {cell(p.y - SliceMeet), cell(p.y + SliceMeet)};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                if ((i && c[1] == c[0]) || (j && r[1] == r[0]))
                    continue;
                // Every entry of a cell lies in the run of the table that starts
                // at its slot; the tag passes over most entries of other cells.
                const std::uint64_t k = key(c[i], r[j]);
                for (std::uint32_t b = std::uint32_t(k >> m_shift); m_slots[b].edge >= 0; b = (b + 1) & m_mask)
                    if (m_slots[b].tag == std::uint32_t(k) && meets(m_segs[size_t(m_slots[b].edge)][1], p))
                        f(m_slots[b].edge);
            }
    }

    static constexpr size_t Ahead = 16;

private:
    struct Slot {
        int edge;
        std::uint32_t tag; // the key's low half
    };

    // Cells 1e-7 wide (near enough: any width over 2e-9 does).
    static constexpr double PerUnit = 1e7;

    // A cell's number, kept as a double: far out it is the coordinate's own
    // value, with no integer range to overflow.
    static double cell(double v) { return std::floor(v * PerUnit) + 0.0; }
    // A cell's key: its high bits pick the slot, its low half is the tag.
    static std::uint64_t key(double c, double r)
    {
        const std::uint64_t h = std::bit_cast<std::uint64_t>(c) * 0x9E3779B97F4A7C15ull ^
                                std::bit_cast<std::uint64_t>(r) * 0xC2B2AE3D27D4EB4Full;
        return (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull;
    }

    const std::vector<StlShape::Polygon::Ends>& m_segs;
    int m_shift = 63;
    std::uint32_t m_mask = 1;
    std::vector<Slot> m_slots;
};

// For every cut edge, the edges whose end meets its start, looked up in one
// pass over the edges in order: those lookups do not wait on one another as
// the steps of a walk along a loop would. An edge whose successor in the list
// meets it is mostly followed by that one (the walk tries it first) and is
// looked up only when asked.
class StartLinks {
public:
    explicit StartLinks(const std::vector<StlShape::Polygon::Ends>& segs) : m_segs(segs), m_index(segs)
    {
        const int n = int(segs.size());
        m_first.assign(size_t(n), -1);
        // The lookups only read the index: bands of edges look up on a few
        // threads, each band's further links kept apart and joined in order.
        constexpr int Band = 4096;
        std::vector<std::vector<std::pair<int, int>>> more(size_t((n + Band - 1) / Band));
        SharedJobs::run(int(more.size()), (long long)n * 16, [&](int k) {
            const int from = k * Band, to = std::min(n, from + Band);
            std::vector<std::pair<int, int>>& band = more[size_t(k)];
            for (int s = from; s < to; ++s) {
                if (s + EndIndex::Ahead < size_t(to))
                    m_index.prepare(segs[size_t(s) + EndIndex::Ahead][0]);
                const int after = s + 1 == n ? 0 : s + 1;
                if (after != s && meets(segs[size_t(after)][1], segs[size_t(s)][0])) {
                    m_first[size_t(s)] = Later;
                    continue;
                }
                m_index.forEachEndAt(segs[size_t(s)][0], [&](int i) {
                    if (i == s)
                        return;
                    if (m_first[size_t(s)] < 0)
                        m_first[size_t(s)] = i;
                    else
                        band.emplace_back(s, i); // in the order of s
                });
            }
        });
        for (const auto& band : more)
            m_more.insert(m_more.end(), band.begin(), band.end());
    }
    // Calls f(index) for every edge whose end meets the start of `s`, some maybe twice.
    template <typename F> void forEachBefore(int s, F f) const
    {
        if (m_first[size_t(s)] == Later) {
            m_index.forEachEndAt(m_segs[size_t(s)][0], [&](int i) {
                if (i != s)
                    f(i);
            });
            return;
        }
        if (m_first[size_t(s)] < 0)
            return;
        f(m_first[size_t(s)]);
        auto it = std::lower_bound(m_more.begin(), m_more.end(), std::pair<int, int>(s, -1));
        for (; it != m_more.end() && it->first == s; ++it)
            f(it->second);
    }

private:
    static constexpr int Later = -2;

    const std::vector<StlShape::Polygon::Ends>& m_segs;
    EndIndex m_index;
    std::vector<int> m_first;
    std::vector<std::pair<int, int>> m_more;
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

// The corner count of the one loop of `points` (without its closing repeat),
// or 0 when they hold several.
size_t singleLoopSize(const QList<P3>& points)
{
    if (points.isEmpty())
        return 0;
    const P3 start = points.first();
    for (qsizetype i = 1; i < points.size(); ++i)
        if (points[i] == start)
            return i + 1 == points.size() ? size_t(i) : 0;
    return size_t(points.size());
}

// From this many corners on, a cap of one loop is clipped into ears: the
// tessellator's sweep slows down with every edge a sweep line crosses, and
// an outline of thousands of spikes makes it take minutes.
constexpr size_t EarClipCorners = 512;

// A cap whose loops cross themselves more often than this (by the estimate
// below) is left open: the tessellator's sweep does work for every crossing,
// and a twisted outline of a few thousand edges has millions of them.
constexpr double CrossingsPerEdge = 4;
constexpr double CrossingsAtLeast = 20000;

// Whether the open segments a-b and c-d cross (touching ends do not count).
bool segmentsCross(const P3& a, const P3& b, const P3& c, const P3& d)
{
    const auto side = [](const P3& p, const P3& q, const P3& r) {
        const double t = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        return (t > 0) - (t < 0);
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// An estimate of how often the cap's edges cross each other, from a fixed
// sample of edge pairs: linear in the edges, the same on every run. A cap
// whose true count is a small multiple of its edges is seldom taken for more
// than the bound; a twisted one, where a good share of all pairs cross, always.
double estimatedCrossings(const QList<P3>& points)
{
    std::vector<std::array<P3, 2>> edges;
    edges.reserve(size_t(points.size()));
    qsizetype start = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        edges.push_back({points[i - 1], points[i]});
        if (points[i] == points[start] && i + 1 < points.size()) {
            start = ++i;
        }
    }
    const size_t n = edges.size();
    if (n < 4)
        return 0;
    const double pairs = double(n) * double(n - 1) / 2;
    const std::uint64_t samples = std::min<std::uint64_t>(std::uint64_t(50) * n, std::uint64_t(pairs));
    std::uint64_t state = 0x9E3779B97F4A7C15ull, hits = 0;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (std::uint64_t k = 0; k < samples; ++k) {
        const size_t i = size_t(next() % n), j = size_t(next() % n);
        if (i == j)
            continue;
        const auto &e = edges[i], &f = edges[j];
        hits += segmentsCross(e[0], e[1], f[0], f[1]);
    }
    return double(hits) * pairs / double(samples);
}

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

namespace {

// The pieces of a facet in the slab, each handed to give(a, b, c) in the
// facet's winding; true (and nothing handed) when the facet lies in the slab
// whole and is kept as it is.
template <typename Emit> bool splitInto(const StlFile::Facet& facet, SlabClip& clip, Emit&& give)
{
    clip.failed = false;
    const double low = clip.low, high = clip.high;
    const P3* v = facet.vertex;
    const SlabSide s[3] = {clip.side(v[0]), clip.side(v[1]), clip.side(v[2])};
    int inside = 0;
    for (SlabSide x : s)
        inside += x == SlabSide::Inside;
    if (inside == 3)
        return true;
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
            return false;
        if (!on1 && !on2) {
            const P3 A = clip.cross(I2, O, h), B = clip.cross(O, I1, h);
            if (clip.failed)
                return false;
            give(I1, I2, A);
            give(A, B, I1);
            return false;
        }
        const P3 X = on1 ? clip.cross(I2, O, h) : clip.cross(O, I1, h);
        if (!clip.failed)
            give(X, I1, I2);
        return false;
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
                return false;
            const P3 A = clip.cross(L, M, h), B = clip.cross(H, L, h);
            if (!clip.failed)
                give(L, A, B);
            return false;
        }
        const double hm = clip.planeOf(s[m]), hh = clip.planeOf(s[hI]);
        if (L.z != low && L.z != high) {
            const P3 A = clip.cross(L, M, hm), B = clip.cross(M, H, hm);
            const P3 C = clip.cross(M, H, hh), D = clip.cross(H, L, hh);
            if (clip.failed)
                return false;
            give(L, A, D);
            give(A, B, C);
            give(C, D, A);
            return false;
        }
        const double pl = L.z == low ? low : high;
        const double po = pl == low ? high : low;
        const bool fIsM = hm == po;
        const P3 A = clip.cross(M, H, pl), B = clip.cross(M, H, po);
        const P3 C = clip.cross(L, fIsM ? M : H, po);
        if (clip.failed)
            return false;
        if (fIsM) {
            give(L, C, A);
            give(C, B, A);
        } else {
            give(C, L, A);
            give(A, B, C);
        }
        return false;
    }
    // None inside: either all beyond one plane (nothing) or one alone beyond
    // one plane and the other two beyond the other.
    int lone = -1;
    for (int i = 0; i < 3; ++i)
        if (s[i] != s[(i + 1) % 3] && s[i] != s[(i + 2) % 3])
            lone = i;
    if (lone < 0)
        return false;
    const P3& S = v[lone];
    const P3& P1 = v[(lone + 1) % 3];
    const P3& P2 = v[(lone + 2) % 3];
    const double hs = clip.planeOf(s[lone]), ho = clip.planeOf(s[(lone + 1) % 3]);
    const P3 A = clip.cross(S, P1, hs), B = clip.cross(S, P1, ho);
    const P3 C = clip.cross(P2, S, ho), D = clip.cross(P2, S, hs);
    if (clip.failed)
        return false;
    give(A, B, C);
    give(C, D, A);
    return false;
}

} // namespace

QList<StlFile::Facet> splitFacetAtPlane(const StlFile::Facet& facet, double low, double high)
{
    QList<StlFile::Facet> out;
    SlabClip clip(low, high);
    if (splitInto(facet, clip, [&](const P3& a, const P3& b, const P3& c) { out.append(piece(facet, a, b, c)); }))
        out.append(facet);
    return out;
}

namespace {

// Facets per block of the cut: the blocks are counted, then written, on a few
// threads, each block into its own stretch of the result.
constexpr qsizetype SliceBlock = 4096;

// What one block of facets gives: pieces (whole facets included) and cut edges
// on each plane.
struct BlockCount {
    qsizetype pieces = 0, lower = 0, upper = 0;
};

// The extents of one block's pieces: each the first of the least (greatest)
// values by `<`, so that blocks joined in order give what one pass would.
struct BlockExtent {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    void grow(const P3& p)
    {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            if (c[k] < lo[k])
                lo[k] = c[k];
            if (c[k] > hi[k])
                hi[k] = c[k];
        }
    }
};

// The edge of a triangle with exactly two corners on the plane z = h, in the
// triangle's winding.
bool edgeOnPlane(const P3& a, const P3& b, const P3& c, double h, StlShape::Polygon::Ends* edge)
{
    const bool on0 = a.z == h, on1 = b.z == h, on2 = c.z == h;
    if (on0 && on1 && !on2)
        *edge = {a, b};
    else if (on1 && on2 && !on0)
        *edge = {b, c};
    else if (on2 && on0 && !on1)
        *edge = {c, a};
    else
        return false;
    return true;
}

// One facet's share of the cut: keepWhole(f) for a facet kept as it is,
// keepPiece(source, a, b, c, false) for each piece of one that crosses a
// plane, keepPiece(f, its corners, true) for one that lies in the slab with
// corners on a plane.
template <typename Whole, typename Piece>
void cutFacet(const StlFile::Facet& f, SlabClip& clip, Whole&& keepWhole, Piece&& keepPiece)
{
    const double low = clip.low, high = clip.high;
    const double z0 = f.vertex[0].z, z1 = f.vertex[1].z, z2 = f.vertex[2].z;
    if ((z0 < low && z1 < low && z2 < low) || (z0 > high && z1 > high && z2 > high))
        return;
    if ((z0 > low && z0 < high && z1 > low && z1 < high && z2 > low && z2 < high) ||
        (z0 == low && z1 == low && z2 == low) || (z0 == high && z1 == high && z2 == high)) {
        keepWhole(f);
        return;
    }
    if (splitInto(f, clip, [&](const P3& a, const P3& b, const P3& c) { keepPiece(f, a, b, c, false); }))
        keepPiece(f, f.vertex[0], f.vertex[1], f.vertex[2], true);
}

} // namespace

StlShape StlShape::slice(double low, double high, bool cap, unsigned int attribute) const
{
    StlShape result;
    result.matrix = matrix;
    const qsizetype n = facets.size();
    const int blocks = int((n + SliceBlock - 1) / SliceBlock);
    // A facet's cut costs about as much as a few dozen cells of a relief.
    const long long work = (long long)n * 64;
    const StlFile::Facet* source = facets.constData();
    const auto eachBlock = [&](bool counting, auto&& job) {
        SharedJobs::run(blocks, work, [&](int b) {
            SlabClip clip(low, high);
            clip.counting = counting;
            job(b, clip, source + qsizetype(b) * SliceBlock, source + std::min(n, qsizetype(b + 1) * SliceBlock));
        });
    };
    // Every block's pieces and cut edges counted first, so that each is then
    // written once, where it ends up.
    std::vector<BlockCount> counts(size_t(blocks) + 1);
    eachBlock(true, [&](int b, SlabClip& clip, const StlFile::Facet* from, const StlFile::Facet* to) {
        BlockCount c;
        Polygon::Ends edge;
        for (const StlFile::Facet* f = from; f != to; ++f)
            cutFacet(
                *f, clip, [&](const StlFile::Facet&) { ++c.pieces; },
                [&](const StlFile::Facet&, const P3& x, const P3& y, const P3& z, bool) {
                    ++c.pieces;
                    if (cap) {
                        c.lower += edgeOnPlane(x, y, z, low, &edge);
                        c.upper += edgeOnPlane(x, y, z, high, &edge);
                    }
                });
        counts[size_t(b) + 1] = c;
    });
    for (size_t b = 1; b < counts.size(); ++b) {
        counts[b].pieces += counts[b - 1].pieces;
        counts[b].lower += counts[b - 1].lower;
        counts[b].upper += counts[b - 1].upper;
    }
    const BlockCount total = counts.back();
    // A loop of k cut edges makes at most k cap facets.
    QArrayDataPointer<StlFile::Facet> out(QTypedArrayData<StlFile::Facet>::allocate(total.pieces + total.lower + total.upper));
    HugePages::advise(out.data(), size_t(out.constAllocatedCapacity()) * sizeof(StlFile::Facet));
    // The cut edges of each plane, taken from the pieces with exactly two
    // corners on it, in the pieces' order and winding.
    std::vector<Polygon::Ends> lowerEdges, upperEdges;
    lowerEdges.reserve(size_t(total.lower));
    upperEdges.reserve(size_t(total.upper));
    HugePages::advise(lowerEdges.data(), lowerEdges.capacity() * sizeof(Polygon::Ends));
    HugePages::advise(upperEdges.data(), upperEdges.capacity() * sizeof(Polygon::Ends));
    lowerEdges.resize(size_t(total.lower));
    upperEdges.resize(size_t(total.upper));
    std::vector<BlockExtent> extents(static_cast<size_t>(blocks));
    StlFile::Facet* pieces = out.data();
    eachBlock(false, [&](int b, SlabClip& clip, const StlFile::Facet* from, const StlFile::Facet* to) {
        StlFile::Facet* at = pieces + counts[size_t(b)].pieces;
        Polygon::Ends* lowerAt = lowerEdges.data() + counts[size_t(b)].lower;
        Polygon::Ends* upperAt = upperEdges.data() + counts[size_t(b)].upper;
        // The extents grow in locals (members would be reloaded after every
        // store into a facet), over the pieces only: caps add no corner.
        BlockExtent e;
        for (const StlFile::Facet* f = from; f != to; ++f)
            cutFacet(
                *f, clip,
                [&](const StlFile::Facet& whole) {
                    for (const P3& p : whole.vertex)
                        e.grow(p);
                    new (at++) StlFile::Facet(whole);
                },
                [&](const StlFile::Facet& facet, const P3& x, const P3& y, const P3& z, bool itself) {
                    StlFile::Facet* p = new (at++) StlFile::Facet(itself ? facet : piece(facet, x, y, z));
                    for (const P3& q : p->vertex)
                        e.grow(q);
                    if (!cap)
                        return;
                    if (edgeOnPlane(p->vertex[0], p->vertex[1], p->vertex[2], low, lowerAt))
                        ++lowerAt;
                    if (edgeOnPlane(p->vertex[0], p->vertex[1], p->vertex[2], high, upperAt))
                        ++upperAt;
                });
        extents[size_t(b)] = e;
    });
    out.size = total.pieces;
    result.facets = QList<StlFile::Facet>(std::move(out));
    if (total.pieces > 0) {
        // One pass over the pieces would start from the first one's first corner.
        const P3& p = result.facets.first().vertex[0];
        double lo[3] = {p.x, p.y, p.z}, hi[3] = {p.x, p.y, p.z};
        for (const BlockExtent& e : extents)
            for (int k = 0; k < 3; ++k) {
                if (e.lo[k] < lo[k])
                    lo[k] = e.lo[k];
                if (e.hi[k] > hi[k])
                    hi[k] = e.hi[k];
            }
        result.minX = lo[0];
        result.minY = lo[1];
        result.minZ = lo[2];
        result.maxX = hi[0];
        result.maxY = hi[1];
        result.maxZ = hi[2];
    }
    result._cap(std::move(lowerEdges), attribute);
    result._cap(std::move(upperEdges), attribute);
    return result;
}

void StlShape::_cap(std::vector<Polygon::Ends> edges, unsigned int attribute)
{
    // Cap corners are corners of pieces already appended: the extents stay.
    if (edges.empty())
        return;
    Polygon polygon(std::move(edges), attribute);
    polygon.triangulateInto(&facets);
}

void StlShape::patch(double low, double high, const QList<StlFile::Facet>& lowerCut,
                     const QList<StlFile::Facet>& upperCut, unsigned int attribute)
{
    const auto capOf = [&](const QList<StlFile::Facet>& cut, double h) {
        if (cut.isEmpty())
            return;
        const EdgeList edges(cut, h);
        Polygon polygon(edges.segments, attribute);
        polygon.triangulateInto(&facets);
    };
    capOf(lowerCut, low);
    capOf(upperCut, high);
}

StlShape::EdgeList::EdgeList(const QList<StlFile::Facet>& cut, double height)
{
    segments.reserve(cut.size());
    StlShape::Polygon::Ends edge;
    for (const StlFile::Facet& f : cut)
        if (edgeOnPlane(f.vertex[0], f.vertex[1], f.vertex[2], height, &edge))
            segments.append(Segment(edge[0], edge[1]));
}

namespace {

// The segments' ends; one already used takes no further part.
std::vector<StlShape::Polygon::Ends> endsOf(const QList<StlShape::Segment>& segs)
{
    std::vector<StlShape::Polygon::Ends> ends;
    ends.reserve(size_t(segs.size()));
    for (const StlShape::Segment& s : segs)
        if (!s.used)
            ends.push_back({s.start, s.end});
    return ends;
}

} // namespace

StlShape::Polygon::Polygon(QList<Segment> segs, unsigned int attr) : Polygon(endsOf(segs), attr) {}

StlShape::Polygon::Polygon(std::vector<Ends> segs, unsigned int attr) : attribute(attr)
{
    // A cut edge with a non-finite end (a hostile file) can close no loop and
    // must not reach the tessellator.
    const auto finite = [](const P3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    std::erase_if(segs, [&](const Ends& s) { return meets(s[0], s[1]) || !finite(s[0]) || !finite(s[1]); });
    const int n = int(segs.size());
    if (n == 0)
        return;
    // Used segments are taken out of the list after each loop; keeping them
    // in place, flagged, leaves the cyclic order of the rest the same.
    std::vector<char> used(size_t(n), 0);
    std::unique_ptr<StartLinks> links;
    int remaining = n;
    int first = 0;
    // Each loop is written straight into `points` and taken back if abandoned.
    points.reserve(n + 1);
    HugePages::advise(points.constData(), size_t(points.capacity()) * sizeof(P3));
    while (remaining > 0) {
        while (used[size_t(first)])
            ++first;
        const int s0 = first;
        const qsizetype loopStart = points.size();
        points.append(segs[size_t(s0)][1]);
        used[size_t(s0)] = 1;
        int usedHere = 1;
        int current = s0;
        bool abandoned = false;
        for (int step = 0; step < remaining; ++step) {
            const P3 want = segs[size_t(current)][0];
            // The first match of a cyclic scan that starts after `current`:
            // most often the very next segment, which no other can beat.
            int next = current + 1 == n ? 0 : current + 1;
            if (next == current || (next != s0 && used[size_t(next)]) || !meets(segs[size_t(next)][1], want)) {
                next = -1;
                if (!links)
                    links = std::make_unique<StartLinks>(segs);
                int bestGap = n;
                links->forEachBefore(current, [&](int i) {
                    if (i == current || (i != s0 && used[size_t(i)]))
                        return;
                    const int gap = (i - current - 1 + n) % n;
                    if (gap < bestGap) {
                        bestGap = gap;
                        next = i;
                    }
                });
            }
            if (next < 0) {
                // No end meets: bridge a gap below 1e-6 in x and y to the nearest end.
                double best = 0;
                const auto d2 = [&](int i) {
                    const double dx = segs[size_t(i)][1].x - want.x, dy = segs[size_t(i)][1].y - want.y;
                    return dx * dx + dy * dy;
                };
                if (current != s0 && d2(s0) < 1e10) {
                    next = s0;
                    best = d2(s0);
                }
                for (int i = 0; i < n; ++i) {
                    if (i == current || used[size_t(i)])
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
            points.append(segs[size_t(next)][1]);
            used[size_t(next)] = 1;
            ++usedHere;
            current = next;
        }
        remaining -= usedHere;
        if (!abandoned)
            points.append(segs[size_t(s0)][1]);
        if (abandoned || points.size() - loopStart < 4)
            points.resize(loopStart);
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

namespace {

// A cap facet over three corners, facing up or down as it turns.
StlFile::Facet capFacet(const P3& a, const P3& b, const P3& c, bool facingUp, quint32 attribute)
{
    StlFile::Facet f;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    const double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // The tessellator hands out triangles without area where a loop runs
    // through collinear points (a cut across a flat side makes them); such a
    // triangle faces the way its cap does, not always down.
    const bool up = turn > 0 || (turn == 0 && facingUp);
    f.normal = P3(0, 0, up ? 1 : -1);
    f.attribute = attribute;
    return f;
}

} // namespace

void StlShape::Polygon::_vertex(const double* xyz)
{
    corner[received] = P3(xyz[0], xyz[1], xyz[2]);
    if (++received < 3)
        return;
    received = 0;
    _out->append(capFacet(corner[0], corner[1], corner[2], _facingUp, attribute));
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
    triangulateInto(&triangles);
    return triangles;
}

void StlShape::Polygon::triangulateInto(QList<StlFile::Facet>* out)
{
    received = 0;
    leftOpen = false;
    _deleteRecords();
    if (points.isEmpty())
        return;
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return;
    _out = out;
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessFn>(tessVertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessFn>(tessEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessFn>(tessCombine));
    _facingUp = loopsArea(points) > 0;
    if (const size_t corners = singleLoopSize(points); corners >= EarClipCorners) {
        std::vector<std::array<int, 3>> ears;
        const P3* loop = points.constData();
        if (EarClip::triangulate(loop, corners, &ears)) {
            gluDeleteTess(tess);
            // Each ear's facet written in its place, on a few threads for a long outline.
            const qsizetype at = out->size();
            out->resize(at + qsizetype(ears.size()));
            StlFile::Facet* facet = out->data() + at;
            constexpr int Band = 4096;
            const int count = int(ears.size());
            SharedJobs::run((count + Band - 1) / Band, (long long)count * 32, [&](int band) {
                for (int k = band * Band; k < std::min(count, (band + 1) * Band); ++k) {
                    const auto& ear = ears[size_t(k)];
                    facet[k] = capFacet(loop[size_t(ear[0])], loop[size_t(ear[1])], loop[size_t(ear[2])], _facingUp,
                                        attribute);
                }
            });
            if (!ears.empty())
                for (int k = 0; k < 3; ++k)
                    corner[k] = loop[size_t(ears.back()[size_t(k)])];
            _out = &triangles;
            return;
        }
    }
    if (const double crossings = estimatedCrossings(points);
        crossings > std::max(CrossingsAtLeast, CrossingsPerEdge * double(points.size()))) {
        gluDeleteTess(tess);
        qWarning("cut cap of %lld corners crosses itself about %.0f times: left open", (long long)points.size(),
                 crossings);
        leftOpen = true;
        _out = &triangles;
        return;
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
    _out = &triangles;
}

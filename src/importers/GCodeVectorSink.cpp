// The vector sink of the G-code import: paths from the replayed moves, the
// pass merge over a hash index, Douglas-Peucker smoothing and re-anchoring.
#include "importers/GCodeVectorSink.h"

#include "importers/GCodeParser.h"

#include "geometry/DouglasPeucker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr uint64_t kPrime = 0x100000001b3ull;
constexpr uint64_t kOffset = 0x14650fb0739d0383ull;
constexpr double kTwoPi = 2 * M_PI;

// A coordinate in thousandths of an inch, rounded half up; a value beyond
// the 64-bit range (or not a number) is held at its end, as no outline lies
// there.
int64_t thousandths(double v)
{
    const double n = std::floor(v * 1000 + 0.5);
    if (!(n >= -9223372036854775808.0))
        return std::numeric_limits<int64_t>::min();
    if (n >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    return int64_t(n);
}

uint64_t mixBytes(uint64_t h, int64_t value)
{
    uint64_t v = uint64_t(value);
    for (int i = 0; i < 8; ++i) {
        h = (h ^ (v & 0xff)) * kPrime;
        v >>= 8;
    }
    return h;
}

uint64_t mixSegment(uint64_t h, const GCodeSegment& s)
{
    h = mixBytes(h, thousandths(s.x));
    h = mixBytes(h, thousandths(s.y));
    return (h ^ uint64_t(int64_t(s.ccw) * 256 + s.type)) * kPrime;
}

double wrapAngle(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// --- the pass merge's index

// Paths fold into a kept path of the same fingerprint whose box lies within
// this of theirs, coordinate by coordinate.
constexpr double kMergeBox = 0.0001;
// Boxes are filed by 0.001 in cells of their four coordinates, beside the
// fingerprint: equal fingerprints alone (arcs of one chord and many bulges,
// say) could still fill one bucket with every path of a program. The cells
// are centred on whole thousandths, where CAM programs put their
// coordinates, so that a box seldom lies near a cell's edge.
constexpr double kCellsPerInch = 1000;
// A path beyond a billion inches is no carving; it is kept but never merged
// (and a box that is not finite can match nothing).
constexpr double kIndexedRange = 1e9;

struct MergeKey {
    uint64_t fingerprint;
    std::array<int64_t, 4> cells;
    bool operator==(const MergeKey& o) const { return fingerprint == o.fingerprint && cells == o.cells; }
};

uint64_t mix64(uint64_t h)
{
    h ^= h >> 31;
    h *= 0x7fb5d329728ea185ull;
    h ^= h >> 27;
    h *= 0x81dadef4bc2dd44dull;
    return h ^ (h >> 33);
}

uint64_t hashOf(const MergeKey& k)
{
    uint64_t h = mix64(k.fingerprint);
    for (const int64_t c : k.cells)
        h = mix64(h ^ uint64_t(c));
    return h;
}

bool indexable(const GCodePath& p)
{
    for (const double v : {p.minX, p.maxX, p.minY, p.maxY})
        if (!(std::abs(v) < kIndexedRange))
            return false;
    return true;
}

int64_t cellOf(double v)
{
    return int64_t(std::floor(v * kCellsPerInch + 0.5));
}

MergeKey keyOf(const GCodePath& p)
{
    return {p.fingerprint, {cellOf(p.minX), cellOf(p.maxX), cellOf(p.minY), cellOf(p.maxY)}};
}

// The cells in which a box coordinate within kMergeBox of v may have been
// filed: v's own and the neighbour whose edge lies within reach.
int cellsNear(double v, int64_t out[2])
{
    const double u = v * kCellsPerInch + 0.5;
    const double q = std::floor(u);
    // The reach in cell units, a little wider than the tolerance for the
    // rounding of the products.
    constexpr double reach = kMergeBox * kCellsPerInch + 1e-4;
    out[0] = int64_t(q);
    if (u - q <= reach) {
        out[1] = int64_t(q) - 1;
        return 2;
    }
    if (q + 1 - u <= reach) {
        out[1] = int64_t(q) + 1;
        return 2;
    }
    return 1;
}

// Chains of kept paths by key, in an open-addressed table: a slot holds the
// key's hash and its first and last kept path; the key itself is read back
// from the first path's box.
class MergeIndex {
public:
    MergeIndex(const std::vector<GCodePath>& kept, size_t paths) : m_kept(kept)
    {
        size_t size = 64;
        while (size < 2 * paths)
            size *= 2;
        m_slots.assign(size, Slot{});
        m_next.reserve(paths);
    }
    // The first kept path of the key, or -1.
    int64_t first(const MergeKey& key) const
    {
        const Slot* s = _find(key, hashOf(key));
        return s->head;
    }
    int64_t next(int64_t k) const { return m_next[size_t(k)]; }
    // Files kept path k (the last kept so far) under its key, or under none.
    void add(int64_t k, bool filed)
    {
        m_next.push_back(-1);
        if (!filed)
            return;
        const MergeKey key = keyOf(m_kept[size_t(k)]);
        const uint64_t h = hashOf(key);
        Slot* s = _find(key, h);
        if (s->head >= 0) {
            m_next[size_t(s->tail)] = k;
            s->tail = k;
        } else {
            *s = Slot{h, k, k};
        }
    }

private:
    struct Slot {
        uint64_t hash = 0;
        int64_t head = -1, tail = -1;
    };
    // The key's slot, or the empty slot where it would go.
    Slot* _find(const MergeKey& key, uint64_t h) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.head < 0 || (s.hash == h && keyOf(m_kept[size_t(s.head)]) == key))
                return &s;
        }
    }

    const std::vector<GCodePath>& m_kept;
    mutable std::vector<Slot> m_slots;
    std::vector<int64_t> m_next;
};

bool boxesMatch(const GCodePath& a, const GCodePath& b)
{
    return std::abs(a.minX - b.minX) <= kMergeBox && std::abs(a.maxX - b.maxX) <= kMergeBox &&
           std::abs(a.minY - b.minY) <= kMergeBox && std::abs(a.maxY - b.maxY) <= kMergeBox;
}

// --- smoothing

struct SimplifyScratch {
    std::vector<uint8_t> keep;
    std::vector<double> x, y;
};

// Douglas-Peucker over the run: point 0 is (x0, y0), point i > 0 the end of
// run[i - 1]; keep[i] is set for every point kept. Ends closer than a point
// are measured from the chord's start.
void reduceRun(double x0, double y0, const GCodeSegment* run, size_t points, double tolerance,
               SimplifyScratch& s)
{
    s.x.resize(points);
    s.y.resize(points);
    s.x[0] = x0;
    s.y[0] = y0;
    for (size_t i = 1; i < points; ++i) {
        s.x[i] = run[i - 1].x;
        s.y[i] = run[i - 1].y;
    }
    DouglasPeucker::reduce(s.x.data(), s.y.data(), points, tolerance, GCodeVectorSink::SamePoint, s.keep);
}

// (qx, qy) lies on the segment from p to r: exactly on its line and within
// its box.
bool between(double px, double py, double qx, double qy, double rx, double ry)
{
    if ((qx - px) * (ry - py) - (qy - py) * (rx - px) != 0)
        return false;
    return qx >= std::min(px, rx) && qx <= std::max(px, rx) && qy >= std::min(py, ry) &&
           qy <= std::max(py, ry);
}

// The segment list rewritten in place: the output never holds more segments
// than the input, and each run is reduced before any of it is overwritten.
void simplifyPath(GCodePath& path, double tolerance, SimplifyScratch& s)
{
    if (!(tolerance > 0) || path.segments.size() < 3)
        return;
    std::vector<GCodeSegment>& segs = path.segments;
    size_t write = 0;
    double fromX = path.startX, fromY = path.startY; // the point a run starts at
    size_t i = 0;
    while (i <= segs.size()) {
        size_t runEnd = i;
        while (runEnd < segs.size() && segs[runEnd].type == GCodeSegment::Line)
            ++runEnd;
        // Points that lie exactly on the straight line between their
        // neighbours go first: along a straight piece the distance from any
        // chord is largest at one of its ends, where a tie goes to the
        // earlier point, so no such point is ever kept. A finishing program's
        // rows of a thousand points each become two.
        size_t out = i;
        for (size_t k = i; k < runEnd; ++k) {
            const GCodeSegment r = segs[k];
            while (out > i) {
                const GCodeSegment& q = segs[out - 1];
                const double px = out - 1 > i ? segs[out - 2].x : fromX;
                const double py = out - 1 > i ? segs[out - 2].y : fromY;
                if (!between(px, py, q.x, q.y, r.x, r.y))
                    break;
                --out;
            }
            segs[out++] = r;
        }
        const size_t points = out - i + 1;
        if (points > 2) {
            reduceRun(fromX, fromY, segs.data() + i, points, tolerance, s);
            for (size_t p = 1; p < points; ++p)
                if (s.keep[p])
                    segs[write++] = segs[i + p - 1];
        } else if (points == 2) {
            segs[write++] = segs[i];
        }
        if (runEnd == segs.size())
            break;
        // The arc, unchanged; the next run starts at its end.
        fromX = segs[runEnd].x;
        fromY = segs[runEnd].y;
        segs[write++] = segs[runEnd];
        i = runEnd + 1;
    }
    segs.resize(write);
}

double chordLength(const GCodePath& path, double enough)
{
    double total = 0;
    double x = path.startX, y = path.startY;
    for (const GCodeSegment& s : path.segments) {
        const double dx = s.x - x, dy = s.y - y;
        total += std::sqrt(dx * dx + dy * dy);
        if (total >= enough)
            return total;
        x = s.x;
        y = s.y;
    }
    return total;
}

} // namespace

GCodeVectorSink::GCodeVectorSink(const GCodeParser& parser, const GCodeImportOpts& opts)
    : m_parser(parser), m_opts(opts), m_map(parser.stats(), opts.margin), m_stockTopZ(parser.stockTopZ())
{}

bool GCodeVectorSink::move(const GCodeMove& m)
{
    // Rapids and moves above the material add nothing; the replay's lift has
    // closed the path already.
    if (!m.cutting)
        return true;
    const double sx = m_map.x(m.startX), sy = m_map.y(m.startY);
    if (!m_open) {
        m_current = GCodePath();
        if (!m_reserved) {
            // The first path of a finishing program read as paths can hold
            // every move of it: room for them all is only address space until
            // it is written, and spares the copies of growing. finish gives
            // back what smoothing frees.
            m_reserved = true;
            m_current.segments.reserve(
                size_t(std::clamp<int64_t>(m_parser.stats().cuttingMoves, 0, 1 << 24)));
        }
        m_current.tool = m.tool;
        m_current.startX = sx;
        m_current.startY = sy;
        m_current.include(sx, sy);
        // The fingerprint is mixed as the segments come: the same hash as
        // fingerprint(), its serial chain overlapping the reading.
        m_hash = mixBytes(mixBytes(kOffset, thousandths(sx)), thousandths(sy));
        m_deepest = _depth(m.startZ);
        m_open = true;
    }
    GCodeSegment seg;
    seg.x = m_map.x(m.endX);
    seg.y = m_map.y(m.endY);
    const bool arc = m.type == GCodeMove::Clockwise || m.type == GCodeMove::CounterClockwise;
    if (arc) {
        seg.type = GCodeSegment::Arc;
        seg.centerX = m_map.x(m.centerX);
        seg.centerY = m_map.y(m.centerY);
        seg.ccw = m.type == GCodeMove::CounterClockwise;
    }
    if (std::abs(seg.x - sx) > SamePoint || std::abs(seg.y - sy) > SamePoint) {
        _append(seg, sx, sy);
    } else if (arc && std::hypot(seg.centerX - sx, seg.centerY - sy) > SamePoint) {
        // A whole circle (one G2 or G3 with I/J back to its start, a helical
        // bore): two halves through the point opposite the start, so that the
        // circle is cut where the file cuts it and not drilled at its edge.
        GCodeSegment half = seg;
        half.x = 2 * seg.centerX - sx;
        half.y = 2 * seg.centerY - sy;
        _append(half, sx, sy);
        _append(seg, half.x, half.y);
    }
    m_current.include(seg.x, seg.y);
    m_deepest = std::max(m_deepest, std::max(_depth(m.startZ), _depth(m.endZ)));
    return true;
}

void GCodeVectorSink::_append(const GCodeSegment& seg, double fromX, double fromY)
{
    m_current.segments.push_back(seg);
    m_hash = mixSegment(m_hash, seg);
    if (seg.type != GCodeSegment::Arc)
        return;
    // The box takes the circle's axis-extreme points that the arc sweeps
    // over: a half circle bulges a radius beyond its ends. On the board Y is
    // the file's mirrored, so a clockwise arc of the file turns
    // counter-clockwise here.
    const double cx = seg.centerX, cy = seg.centerY;
    const double r = std::hypot(fromX - cx, fromY - cy);
    if (!(r > 0) || !std::isfinite(r))
        return;
    const bool positive = !seg.ccw;
    const double a0 = std::atan2(fromY - cy, fromX - cx);
    const double a1 = std::atan2(seg.y - cy, seg.x - cx);
    const double sweep = wrapAngle(positive ? a1 - a0 : a0 - a1);
    const double extremeX[4] = {cx + r, cx, cx - r, cx};
    const double extremeY[4] = {cy, cy + r, cy, cy - r};
    for (int k = 0; k < 4; ++k) {
        const double theta = k * (M_PI / 2);
        if (wrapAngle(positive ? theta - a0 : a0 - theta) < sweep)
            m_current.include(extremeX[k], extremeY[k]);
    }
}

void GCodeVectorSink::flush()
{
    if (!m_open)
        return;
    m_open = false;
    m_current.maxDepth = m_deepest;
    if (!m_current.segments.empty()) {
        const GCodeSegment& last = m_current.segments.back();
        m_current.closed = std::abs(last.x - m_current.startX) < SamePoint &&
                           std::abs(last.y - m_current.startY) < SamePoint;
    } else if (m_deepest > SamePoint) {
        m_current.plunge = true;
        m_current.closed = false;
    } else {
        return; // touched the surface only
    }
    m_current.fingerprint = m_hash;
    m_paths.push_back(std::move(m_current));
    m_current = GCodePath();
}

uint64_t GCodeVectorSink::fingerprint(const GCodePath& path)
{
    uint64_t h = kOffset;
    h = mixBytes(h, thousandths(path.startX));
    h = mixBytes(h, thousandths(path.startY));
    for (const GCodeSegment& s : path.segments)
        h = mixSegment(h, s);
    return h;
}

void GCodeVectorSink::simplify(GCodePath& path) const
{
    SimplifyScratch scratch;
    simplifyPath(path, m_opts.tolerance, scratch);
}

void GCodeVectorSink::_mergePasses()
{
    // Each path folds into the first kept path (in order) with its
    // fingerprint and a box within 0.0001; the index finds the candidates
    // among the kept paths filed under the few keys such a path can have, so
    // a program of a million paths takes about a million comparisons.
    std::vector<GCodePath> kept;
    kept.reserve(m_paths.size());
    MergeIndex index(kept, m_paths.size());
    for (GCodePath& path : m_paths) {
        const bool filed = indexable(path);
        int64_t match = -1;
        if (filed) {
            int64_t cells[4][2];
            int count[4];
            const double coords[4] = {path.minX, path.maxX, path.minY, path.maxY};
            for (int c = 0; c < 4; ++c)
                count[c] = cellsNear(coords[c], cells[c]);
            MergeKey key{path.fingerprint, {}};
            for (int a = 0; a < count[0]; ++a)
                for (int b = 0; b < count[1]; ++b)
                    for (int c = 0; c < count[2]; ++c)
                        for (int d = 0; d < count[3]; ++d) {
                            key.cells = {cells[0][a], cells[1][b], cells[2][c], cells[3][d]};
                            // A chain runs in kept order: its first match is its earliest.
                            for (int64_t k = index.first(key); k >= 0; k = index.next(k)) {
                                if (match >= 0 && k >= match)
                                    break;
                                ++m_mergeComparisons;
                                if (boxesMatch(kept[size_t(k)], path)) {
                                    match = k;
                                    break;
                                }
                            }
                        }
        }
        if (match >= 0) {
            GCodePath& into = kept[size_t(match)];
            into.maxDepth = std::max(into.maxDepth, path.maxDepth);
            ++m_mergedPasses;
            continue;
        }
        kept.push_back(std::move(path));
        index.add(int64_t(kept.size()) - 1, filed);
    }
    m_paths = std::move(kept);
}

void GCodeVectorSink::finish()
{
    flush();
    if (m_opts.mergePasses && m_paths.size() >= 2)
        _mergePasses();

    const bool hasZ = m_parser.stats().hasZ;
    SimplifyScratch scratch;
    size_t write = 0;
    for (size_t i = 0; i < m_paths.size(); ++i) {
        GCodePath& path = m_paths[i];
        bool keep = true;
        // In a file with Z words a path no deeper than this never went below
        // the surface; without them cutting means the spindle or laser is on.
        if (hasZ && path.maxDepth <= SamePoint) {
            keep = false;
        } else if (!path.plunge) {
            simplifyPath(path, m_opts.tolerance, scratch);
            keep = !path.segments.empty() && chordLength(path, MinLength) >= MinLength;
            if (keep && path.segments.capacity() > 2 * path.segments.size() + 64)
                path.segments.shrink_to_fit(); // what smoothing freed goes back
        }
        if (!keep) {
            ++m_droppedPaths;
            continue;
        }
        if (write != i)
            m_paths[write] = std::move(path);
        ++write;
    }
    m_paths.resize(write);
    reanchor();
}

void GCodeVectorSink::reanchor()
{
    if (m_paths.empty())
        return;
    double minX = 1e30, minY = 1e30;
    for (const GCodePath& p : m_paths) {
        minX = std::min(minX, p.minX);
        minY = std::min(minY, p.minY);
    }
    // Boxes that are all not a number give no place to move to, and a shift
    // that is not finite would only turn every coordinate into one.
    if (!(minX < 1e29) || !(minY < 1e29))
        return;
    const double dx = m_opts.margin - minX, dy = m_opts.margin - minY;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    if (std::abs(dx) < 1e-9 && std::abs(dy) < 1e-9)
        return;
    for (GCodePath& p : m_paths) {
        p.startX += dx;
        p.startY += dy;
        p.minX += dx;
        p.maxX += dx;
        p.minY += dy;
        p.maxY += dy;
        for (GCodeSegment& s : p.segments) {
            s.x += dx;
            s.y += dy;
            if (s.type == GCodeSegment::Arc) {
                s.centerX += dx;
                s.centerY += dy;
            }
        }
    }
}

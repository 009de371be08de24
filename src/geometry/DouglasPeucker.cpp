#include "geometry/DouglasPeucker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace DouglasPeucker {

namespace {

// A stretch's chord and the distance of a point from it, computed as the
// scan computes it: the tree's answer must be the scan's to the last bit.
struct Chord {
    double ax = 0, ay = 0, cx = 0, cy = 0;
    double length = 0;      // from the line: the chord's length
    double length2 = 0;     // from the segment: its length squared
    bool segment = false;   // measured from the segment, not the line
    bool fromPoint = false; // from the line, but shorter than the short-chord limit

    double distance(double px, double py) const
    {
        if (segment) {
            if (length2 <= 0)
                return std::hypot(px - ax, py - ay);
            const double t = std::clamp(((px - ax) * cx + (py - ay) * cy) / length2, 0.0, 1.0);
            return std::hypot(px - (ax + t * cx), py - (ay + t * cy));
        }
        const double dx = px - ax, dy = py - ay;
        return fromPoint ? std::sqrt(dx * dx + dy * dy) : std::abs(dx * cy - dy * cx) / length;
    }
    // From its first point alone: the chord has no direction.
    bool pointOnly() const { return segment ? !(length2 > 0) : fromPoint; }
};

// The farthest point found so far: the larger distance wins, and of equal
// ones the lower index, which is what a scan in index order keeps.
struct Farthest {
    double distance = -1;
    size_t at = 0;

    void offer(double d, size_t i)
    {
        if (d > distance || (d == distance && i < at)) {
            distance = d;
            at = i;
        }
    }
};

void scan(const double* x, const double* y, size_t lo, size_t hi, const Chord& chord, Farthest& f)
{
    for (size_t i = lo; i <= hi; ++i)
        f.offer(chord.distance(x[i], y[i]), i);
}

// The run cut into blocks of points, and a complete binary tree over the
// blocks whose every node holds the convex hull of its points (upper and
// lower chains, left to right) and their box. The farthest point from a
// chord's line over a node lies on its hull, at one of the two vertices
// extreme across the chord, found by a binary search along a chain; from the
// chord's segment, the distance is bounded by that and the reach past its
// ends, read alike along the chord. A node whose bound cannot beat the best
// point found is not looked into; the memory is a few chains of indices per
// tree level, built only for runs whose splits proved lopsided.
class HullTree {
public:
    static constexpr size_t Block = 128;

    HullTree(const double* x, const double* y, size_t n) : m_x(x), m_y(y), m_n(n)
    {
        const size_t blocks = (n + Block - 1) / Block;
        m_leaves = 1;
        while (m_leaves < blocks)
            m_leaves *= 2;
        m_nodes.resize(2 * m_leaves);
        std::vector<uint32_t> order;
        for (size_t leaf = 0; leaf < m_leaves; ++leaf) {
            Node& node = m_nodes[m_leaves + leaf];
            order.clear();
            for (size_t i = leaf * Block; i < std::min(n, (leaf + 1) * Block); ++i)
                order.push_back(static_cast<uint32_t>(i));
            std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return before(a, b); });
            chains(order, node);
        }
        for (size_t v = m_leaves - 1; v >= 1; --v) {
            const Node& l = m_nodes[2 * v];
            const Node& r = m_nodes[2 * v + 1];
            Node& node = m_nodes[v];
            node.minX = std::min(l.minX, r.minX);
            node.minY = std::min(l.minY, r.minY);
            node.maxX = std::max(l.maxX, r.maxX);
            node.maxY = std::max(l.maxY, r.maxY);
            node.upper = merged(l.upper, l.upperEnd, r.upper, r.upperEnd, true, &node.upperEnd);
            node.lower = merged(l.lower, l.lowerEnd, r.lower, r.lowerEnd, false, &node.lowerEnd);
        }
    }

    // Offers the farthest of points [lo, hi] from the chord to f.
    void farthest(size_t lo, size_t hi, const Chord& chord, Farthest& f) const
    {
        // The stretch as whole nodes and the partial blocks at its ends, in
        // index order; each whole node's extreme vertices give a first best.
        m_pieces.clear();
        collect(1, 0, m_leaves * Block - 1, lo, hi, chord, f);
        for (const Piece& p : m_pieces) {
            if (p.node == 0)
                scan(m_x, m_y, p.lo, p.hi, chord, f);
            else if (!(p.bound < f.distance))
                descend(p.node, p.lo, p.hi, chord, f);
        }
    }

private:
    struct Node {
        // Chains in m_chain: [upper, upperEnd) and [lower, lowerEnd).
        size_t upper = 0, upperEnd = 0, lower = 0, lowerEnd = 0;
        double minX = std::numeric_limits<double>::infinity();
        double minY = std::numeric_limits<double>::infinity();
        double maxX = -std::numeric_limits<double>::infinity();
        double maxY = -std::numeric_limits<double>::infinity();
    };
    struct Piece {
        size_t node; // 0: a partial block, scanned
        size_t lo, hi;
        double bound;
    };

    bool before(uint32_t a, uint32_t b) const
    {
        return m_x[a] < m_x[b] || (m_x[a] == m_x[b] && m_y[a] < m_y[b]);
    }

    double cross(uint32_t o, uint32_t a, uint32_t b) const
    {
        return (m_x[a] - m_x[o]) * (m_y[b] - m_y[o]) - (m_y[a] - m_y[o]) * (m_x[b] - m_x[o]);
    }

    // Appends the upper or lower hull of points sorted left to right; its start.
    size_t hull(const std::vector<uint32_t>& sorted, bool upper, size_t* end)
    {
        const size_t start = m_chain.size();
        for (uint32_t p : sorted) {
            while (m_chain.size() >= start + 2) {
                const double c = cross(m_chain[m_chain.size() - 2], m_chain.back(), p);
                if (upper ? c < 0 : c > 0)
                    break;
                m_chain.pop_back();
            }
            m_chain.push_back(p);
        }
        *end = m_chain.size();
        return start;
    }

    void chains(const std::vector<uint32_t>& sorted, Node& node)
    {
        for (uint32_t i : sorted) {
            node.minX = std::min(node.minX, m_x[i]);
            node.minY = std::min(node.minY, m_y[i]);
            node.maxX = std::max(node.maxX, m_x[i]);
            node.maxY = std::max(node.maxY, m_y[i]);
        }
        node.upper = hull(sorted, true, &node.upperEnd);
        node.lower = hull(sorted, false, &node.lowerEnd);
    }

    // The hull chain of two children's chains merged left to right.
    size_t merged(size_t a, size_t aEnd, size_t b, size_t bEnd, bool upper, size_t* end)
    {
        m_merge.clear();
        const auto at = [this](size_t i) { return m_chain.begin() + static_cast<std::ptrdiff_t>(i); };
        std::merge(at(a), at(aEnd), at(b), at(bEnd), std::back_inserter(m_merge),
                   [this](uint32_t p, uint32_t q) { return before(p, q); });
        return hull(m_merge, upper, end);
    }

    // The vertex of a chain farthest along (nx, ny): the dot product with the
    // chain's edges falls along it, from positive to not, for a direction
    // the chain faces.
    uint32_t extreme(size_t start, size_t end, double nx, double ny) const
    {
        size_t lo = start, hi = end - 1; // the answer lies in [lo, hi]
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            const uint32_t p = m_chain[mid], q = m_chain[mid + 1];
            if ((m_x[q] - m_x[p]) * nx + (m_y[q] - m_y[p]) * ny > 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return m_chain[lo];
    }

    uint32_t extremeOf(const Node& node, double nx, double ny) const
    {
        if (ny > 0)
            return extreme(node.upper, node.upperEnd, nx, ny);
        if (ny < 0)
            return extreme(node.lower, node.lowerEnd, nx, ny);
        return nx >= 0 ? m_chain[node.upperEnd - 1] : m_chain[node.upper];
    }

    // No point of the node lies farther from the chord than this; the
    // vertices that bound it are offered to f. The bound carries a margin
    // far above the rounding of the distances and of the hull's turns.
    double bound(size_t v, const Chord& chord, Farthest& f) const
    {
        const Node& node = m_nodes[v];
        const double dx = std::max(std::abs(node.minX - chord.ax), std::abs(node.maxX - chord.ax));
        const double dy = std::max(std::abs(node.minY - chord.ay), std::abs(node.maxY - chord.ay));
        const double span = std::abs(chord.cx) + std::abs(chord.cy);
        const double margin = 1e-9 * (dx + dy + span) + std::numeric_limits<double>::min();
        if (chord.pointOnly()) {
            // Distance from a point: at most that of the box's farthest corner.
            return std::sqrt(dx * dx + dy * dy) + margin;
        }
        // Across the chord on either side: the normal (cy, -cx) and its
        // opposite; the farthest point from the line is one of the two.
        const uint32_t p = extremeOf(node, chord.cy, -chord.cx);
        const uint32_t q = extremeOf(node, -chord.cy, chord.cx);
        f.offer(chord.distance(m_x[p], m_y[p]), p);
        f.offer(chord.distance(m_x[q], m_y[q]), q);
        const double crossP = std::abs((m_x[p] - chord.ax) * chord.cy - (m_y[p] - chord.ay) * chord.cx);
        const double crossQ = std::abs((m_x[q] - chord.ax) * chord.cy - (m_y[q] - chord.ay) * chord.cx);
        if (!chord.segment)
            return std::max(crossP, crossQ) / chord.length + margin;
        // From the segment: the distance across its line and the reach past
        // its nearer end bound it together. The reach past the end is read
        // along the chord (c) and against it.
        const double length = std::sqrt(chord.length2);
        const uint32_t r = extremeOf(node, chord.cx, chord.cy);
        const uint32_t s = extremeOf(node, -chord.cx, -chord.cy);
        f.offer(chord.distance(m_x[r], m_y[r]), r);
        f.offer(chord.distance(m_x[s], m_y[s]), s);
        const double beyondEnd = ((m_x[r] - chord.ax) * chord.cx + (m_y[r] - chord.ay) * chord.cy) / length - length;
        const double beforeStart = -((m_x[s] - chord.ax) * chord.cx + (m_y[s] - chord.ay) * chord.cy) / length;
        const double across = std::max(crossP, crossQ) / length;
        const double along = std::max({0.0, beyondEnd, beforeStart});
        return std::sqrt(across * across + along * along) + margin;
    }

    void collect(size_t v, size_t nodeLo, size_t nodeHi, size_t lo, size_t hi, const Chord& chord,
                 Farthest& f) const
    {
        if (nodeHi < lo || nodeLo > hi || nodeLo >= m_n)
            return;
        const bool leaf = v >= m_leaves;
        if (lo <= nodeLo && nodeHi <= hi && !(leaf && nodeHi >= m_n)) {
            m_pieces.push_back({v, nodeLo, nodeHi, bound(v, chord, f)});
            return;
        }
        if (leaf) {
            m_pieces.push_back({0, std::max(lo, nodeLo), std::min({hi, nodeHi, m_n - 1}), 0});
            return;
        }
        const size_t mid = nodeLo + (nodeHi - nodeLo + 1) / 2;
        collect(2 * v, nodeLo, mid - 1, lo, hi, chord, f);
        collect(2 * v + 1, mid, nodeHi, lo, hi, chord, f);
    }

    // Looks into a whole node that may hold a point beating f.
    void descend(size_t v, size_t nodeLo, size_t nodeHi, const Chord& chord, Farthest& f) const
    {
        if (v >= m_leaves) {
            scan(m_x, m_y, nodeLo, std::min(nodeHi, m_n - 1), chord, f);
            return;
        }
        const size_t mid = nodeLo + (nodeHi - nodeLo + 1) / 2;
        if (mid >= m_n) {
            descend(2 * v, nodeLo, mid - 1, chord, f);
            return;
        }
        const double left = bound(2 * v, chord, f);
        const double right = bound(2 * v + 1, chord, f);
        if (!(left < f.distance))
            descend(2 * v, nodeLo, mid - 1, chord, f);
        if (!(right < f.distance))
            descend(2 * v + 1, mid, nodeHi, chord, f);
    }

    const double* m_x;
    const double* m_y;
    size_t m_n;
    size_t m_leaves = 1;
    std::vector<Node> m_nodes; // 1 the root, v's children 2v and 2v + 1
    std::vector<uint32_t> m_chain;
    std::vector<uint32_t> m_merge;
    mutable std::vector<Piece> m_pieces;
};

void reduceBy(const double* x, const double* y, size_t n, double tolerance, bool segment, double shortChord,
              std::vector<uint8_t>& keep)
{
    keep.assign(n, 0);
    if (n == 0)
        return;
    keep[0] = keep[n - 1] = 1;
    // A scan costs a stretch's length; the tree is built only once the scans
    // of this run have cost many times its length (the splits are lopsided),
    // and then serves the long stretches.
    constexpr size_t TreeStretch = 4 * HullTree::Block;
    const size_t budget = 8 * n + 4096;
    // The hull's turns and the bounds multiply coordinate differences: far
    // beyond any board they could overflow, and such runs are only scanned.
    constexpr double Far = 1e100;
    bool treeAllowed = n <= std::numeric_limits<uint32_t>::max();
    for (size_t i = 0; i < n && treeAllowed; ++i)
        treeAllowed = std::abs(x[i]) < Far && std::abs(y[i]) < Far;
    std::unique_ptr<HullTree> tree;
    size_t scanned = 0;
    std::vector<std::pair<size_t, size_t>> stretches{{0, n - 1}};
    while (!stretches.empty()) {
        const auto [a, b] = stretches.back();
        stretches.pop_back();
        if (b - a < 2)
            continue;
        Chord chord;
        chord.segment = segment;
        chord.ax = x[a];
        chord.ay = y[a];
        chord.cx = x[b] - chord.ax;
        chord.cy = y[b] - chord.ay;
        chord.length2 = chord.cx * chord.cx + chord.cy * chord.cy;
        chord.length = std::sqrt(chord.length2);
        chord.fromPoint = chord.length < shortChord;
        Farthest f;
        f.at = a;
        // A line chord of no length that is not measured from its point
        // divides by zero; the scan keeps what that gives.
        const bool measurable = segment || chord.fromPoint || chord.length > 0;
        if (tree && b - a - 1 >= TreeStretch && measurable) {
            tree->farthest(a + 1, b - 1, chord, f);
        } else {
            scan(x, y, a + 1, b - 1, chord, f);
            scanned += b - a - 1;
            if (!tree && treeAllowed && scanned > budget)
                tree = std::make_unique<HullTree>(x, y, n);
        }
        if (f.distance > tolerance) {
            keep[f.at] = 1;
            stretches.emplace_back(a, f.at);
            stretches.emplace_back(f.at, b);
        }
    }
}

} // namespace

void reduce(const double* x, const double* y, size_t n, double tolerance, double shortChord,
            std::vector<uint8_t>& keep)
{
    reduceBy(x, y, n, tolerance, false, shortChord, keep);
}

void reduceFromSegments(const double* x, const double* y, size_t n, double tolerance, std::vector<uint8_t>& keep)
{
    reduceBy(x, y, n, tolerance, true, 0, keep);
}

} // namespace DouglasPeucker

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
    double ax = 0, ay = 0, cx = 0, cy = 0, length = 0;
    bool fromPoint = false; // shorter than the short-chord limit

    double distance(double px, double py) const
    {
        const double dx = px - ax, dy = py - ay;
        return fromPoint ? std::sqrt(dx * dx + dy * dy) : std::abs(dx * cy - dy * cx) / length;
    }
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
// extreme across the chord, found by a binary search along a chain; a node
// whose bound cannot beat the best point found is not looked into.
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
            else if (p.bound >= f.distance)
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
        std::merge(m_chain.begin() + static_cast<std::ptrdiff_t>(a), m_chain.begin() + static_cast<std::ptrdiff_t>(aEnd),
                   m_chain.begin() + static_cast<std::ptrdiff_t>(b), m_chain.begin() + static_cast<std::ptrdiff_t>(bEnd),
                   std::back_inserter(m_merge), [this](uint32_t p, uint32_t q) { return before(p, q); });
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

    // No point of the node lies farther from the chord than this; the two
    // vertices that bound it are offered to f. The bound carries a margin
    // far above the rounding of the distances and of the hull's turns.
    double bound(size_t v, const Chord& chord, Farthest& f) const
    {
        const Node& node = m_nodes[v];
        const double reach = std::max({std::abs(node.minX - chord.ax), std::abs(node.maxX - chord.ax),
                                       std::abs(node.minY - chord.ay), std::abs(node.maxY - chord.ay)});
        const double margin = 1e-9 * (reach + chord.length) + std::numeric_limits<double>::min();
        if (chord.fromPoint) {
            // Distance from a point: at most that of the box's farthest corner.
            const double dx = std::max(std::abs(node.minX - chord.ax), std::abs(node.maxX - chord.ax));
            const double dy = std::max(std::abs(node.minY - chord.ay), std::abs(node.maxY - chord.ay));
            return std::sqrt(dx * dx + dy * dy) + margin;
        }
        // Across the chord on either side: the normal (cy, -cx) and its opposite.
        const uint32_t p = extremeOf(node, chord.cy, -chord.cx);
        const uint32_t q = extremeOf(node, -chord.cy, chord.cx);
        const double dp = chord.distance(m_x[p], m_y[p]);
        const double dq = chord.distance(m_x[q], m_y[q]);
        f.offer(dp, p);
        f.offer(dq, q);
        return std::max(dp, dq) + margin;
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
        if (left >= f.distance)
            descend(2 * v, nodeLo, mid - 1, chord, f);
        if (right >= f.distance)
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

} // namespace

void reduce(const double* x, const double* y, size_t n, double tolerance, double shortChord,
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
    bool treeAllowed = n <= std::numeric_limits<uint32_t>::max();
    for (size_t i = 0; i < n && treeAllowed; ++i)
        treeAllowed = std::isfinite(x[i]) && std::isfinite(y[i]);
    std::unique_ptr<HullTree> tree;
    size_t scanned = 0;
    std::vector<std::pair<size_t, size_t>> stretches{{0, n - 1}};
    while (!stretches.empty()) {
        const auto [a, b] = stretches.back();
        stretches.pop_back();
        if (b - a < 2)
            continue;
        Chord chord;
        chord.ax = x[a];
        chord.ay = y[a];
        chord.cx = x[b] - chord.ax;
        chord.cy = y[b] - chord.ay;
        chord.length = std::sqrt(chord.cx * chord.cx + chord.cy * chord.cy);
        chord.fromPoint = chord.length < shortChord;
        Farthest f;
        f.at = a;
        if (tree && b - a - 1 >= TreeStretch && (chord.fromPoint || chord.length > 0)) {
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

} // namespace DouglasPeucker

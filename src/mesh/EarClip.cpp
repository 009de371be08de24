#include "mesh/EarClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>

namespace {

using P = Point3d<double>;

double orient(const P& a, const P& b, const P& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

int sign(double v)
{
    return (v > 0) - (v < 0);
}

// p, collinear with a and b, lies on the segment between them.
bool within(const P& a, const P& b, const P& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// The closed segments a-b and c-d share a point.
bool segmentsMeet(const P& a, const P& b, const P& c, const P& d)
{
    const int o1 = sign(orient(a, b, c)), o2 = sign(orient(a, b, d));
    const int o3 = sign(orient(c, d, a)), o4 = sign(orient(c, d, b));
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) || (o3 == 0 && within(c, d, a)) ||
           (o4 == 0 && within(c, d, b));
}

// A uniform grid over the loop's box, about one corner per cell, with the
// entries of each cell stored one after the other (offsets per cell).
class Grid {
public:
    // About `perCorner` cells per corner.
    Grid(const std::vector<P>& loop, int perCorner)
    {
        double x1 = loop[0].x, y1 = loop[0].y;
        m_x0 = x1;
        m_y0 = y1;
        for (const P& p : loop) {
            m_x0 = std::min(m_x0, p.x);
            m_y0 = std::min(m_y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        m_n = std::clamp(int(std::sqrt(double(loop.size()) * perCorner)), 1, 2048);
        m_sx = x1 > m_x0 ? (x1 - m_x0) / m_n : 1;
        m_sy = y1 > m_y0 ? (y1 - m_y0) / m_n : 1;
    }
    int column(double x) const { return std::clamp(int((x - m_x0) / m_sx), 0, m_n - 1); }
    // The lower edge of a row of cells.
    double rowBottom(int r) const { return m_y0 + r * m_sy; }
    int size() const { return m_n; }
    int row(double y) const { return std::clamp(int((y - m_y0) / m_sy), 0, m_n - 1); }
    int cells() const { return m_n * m_n; }
    int cell(int c, int r) const { return r * m_n + c; }

    // Fills the cells from (cell range, entry) pairs given twice by `each`:
    // once to count, once to store. False when the entries would exceed `cap`.
    template <typename Each> bool fill(Each each, size_t cap)
    {
        std::vector<uint32_t> count(size_t(cells()) + 1, 0);
        size_t total = 0;
        bool over = false;
        each([&](int c0, int r0, int c1, int r1, int) {
            total += size_t(c1 - c0 + 1) * size_t(r1 - r0 + 1);
            over = over || total > cap;
            if (!over)
                for (int r = r0; r <= r1; ++r)
                    for (int c = c0; c <= c1; ++c)
                        ++count[size_t(cell(c, r)) + 1];
        });
        if (over)
            return false;
        for (size_t i = 1; i < count.size(); ++i)
            count[i] += count[i - 1];
        offsets = count;
        entries.assign(total, 0);
        each([&](int c0, int r0, int c1, int r1, int entry) {
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    entries[count[size_t(cell(c, r))]++] = entry;
        });
        return true;
    }

    std::vector<uint32_t> offsets;
    std::vector<int> entries;

private:
    double m_x0 = 0, m_y0 = 0, m_sx = 1, m_sy = 1;
    int m_n = 1;
};

} // namespace

// Whether every corner, seen from `c`, lies strictly on from the one before it
// turning one way round, and the loop goes round `c` once: then every ray from
// `c` crosses the loop once, so no two edges meet but neighbours at their
// corner (the loop is simple and star-shaped about `c`). A turn too close to
// zero for its sign to be certain in doubles answers false.
bool starShapedAbout(const std::vector<P>& loop, const P& c)
{
    const size_t n = loop.size();
    int sense = 0, up = 0, down = 0;
    for (size_t i = 0; i < n; ++i) {
        const P& p = loop[i];
        const P& q = loop[i + 1 == n ? 0 : i + 1];
        const double ax = p.x - c.x, ay = p.y - c.y, bx = q.x - c.x, by = q.y - c.y;
        const double l = ax * by, r = ay * bx, turn = l - r;
        // The bound on the rounding of such a determinant, with room to spare.
        const double bound = 1e-15 * (std::fabs(l) + std::fabs(r));
        const int s = turn > bound ? 1 : turn < -bound ? -1 : 0;
        if (s == 0 || (sense != 0 && s != sense))
            return false;
        sense = s;
        // Crossings of the line through `c` (the signs of the differences are exact).
        up += ay < 0 && by >= 0;
        down += ay >= 0 && by < 0;
    }
    // Turning counter-clockwise, every upward crossing lies on the ray to +x.
    return sense > 0 ? up == 1 : down == 1;
}

// A cheap first answer for the common outlines that are star-shaped about their
// corners' mean or their area's centre (every cut of a convex solid, most cut
// cogs and stars); false says nothing.
bool plainlyStarShaped(const std::vector<P>& loop)
{
    const double n = double(loop.size());
    double mx = 0, my = 0, a = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const P& p = loop[i];
        const P& q = loop[i + 1 == loop.size() ? 0 : i + 1];
        mx += p.x;
        my += p.y;
        const double w = p.x * q.y - q.x * p.y;
        a += w;
        cx += (p.x + q.x) * w;
        cy += (p.y + q.y) * w;
    }
    const P mean(mx / n, my / n, 0);
    if (std::isfinite(mean.x) && std::isfinite(mean.y) && starShapedAbout(loop, mean))
        return true;
    const P centre(cx / (3 * a), cy / (3 * a), 0);
    return a != 0 && std::isfinite(centre.x) && std::isfinite(centre.y) && starShapedAbout(loop, centre);
}

bool EarClip::isSimple(const std::vector<P>& loop)
{
    const int n = int(loop.size());
    if (n < 3)
        return false;
    const auto next = [n](int i) { return i + 1 == n ? 0 : i + 1; };
    const auto before = [](const P& a, const P& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    for (int i = 0; i < n; ++i) {
        const P& a = loop[size_t(i)];
        const P& b = loop[size_t(next(i))];
        const P& c = loop[size_t(next(next(i)))];
        if (a.x == b.x && a.y == b.y)
            return false;
        // Neighbours meet at their corner only: the second may not run back along the first.
        if (orient(a, b, c) == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0)
            return false;
    }
    if (plainlyStarShaped(loop))
        return true;
    // A sweep from left to right over the edges, which are kept in the order
    // they cross the sweep line: two edges that meet are neighbours there just
    // before the first place where any two meet. Corners in one place, which
    // that order cannot tell apart, are found first.
    struct Edge {
        P left, right;
        double slope;
    };
    std::vector<Edge> edges(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const P& a = loop[size_t(i)];
        const P& b = loop[size_t(next(i))];
        Edge& e = edges[size_t(i)];
        e.left = before(a, b) ? a : b;
        e.right = before(a, b) ? b : a;
        e.slope = e.left.x == e.right.x ? std::numeric_limits<double>::infinity()
                                        : (e.right.y - e.left.y) / (e.right.x - e.left.x);
    }
    // At one point the edges ending there leave before those starting there
    // enter, so that a corner's own two edges are never compared.
    struct Event {
        double x, y;
        int edge;
        bool enters;
    };
    std::vector<Event> events;
    events.reserve(size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        events.push_back({edges[size_t(i)].left.x, edges[size_t(i)].left.y, i, true});
        events.push_back({edges[size_t(i)].right.x, edges[size_t(i)].right.y, i, false});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        return a.enters < b.enters;
    });
    // A corner is the end of its own two edges: more ends in one place are two
    // corners there.
    for (size_t k = 2; k < events.size(); ++k)
        if (events[k].x == events[k - 2].x && events[k].y == events[k - 2].y)
            return false;
    double sweep = 0;
    // Height of an edge on the sweep line; a vertical edge counts at its lower end.
    const auto height = [&](const Edge& e) {
        if (e.left.x == e.right.x || sweep <= e.left.x)
            return e.left.y;
        if (sweep >= e.right.x)
            return e.right.y;
        return e.left.y + e.slope * (sweep - e.left.x);
    };
    // Asked only while an edge enters: level there, the one that rises less
    // lies below to the right.
    const auto below = [&](int s, int t) {
        if (s == t)
            return false;
        const Edge &a = edges[size_t(s)], &b = edges[size_t(t)];
        const double ya = height(a), yb = height(b);
        if (ya != yb)
            return ya < yb;
        if (a.slope != b.slope)
            return a.slope < b.slope;
        return s < t;
    };
    std::set<int, decltype(below)> line(below);
    using Place = std::set<int, decltype(below)>::iterator;
    std::vector<Place> placed(static_cast<size_t>(n), line.end());
    const auto meet = [&](int s, int t) {
        if (next(s) == t || next(t) == s)
            return false;
        return segmentsMeet(edges[size_t(s)].left, edges[size_t(s)].right, edges[size_t(t)].left,
                            edges[size_t(t)].right);
    };
    for (const Event& e : events) {
        sweep = e.x;
        if (e.enters) {
            const auto [it, added] = line.insert(e.edge);
            if (!added)
                return false;
            placed[size_t(e.edge)] = it;
            if (it != line.begin() && meet(*std::prev(it), e.edge))
                return false;
            if (std::next(it) != line.end() && meet(*std::next(it), e.edge))
                return false;
        } else {
            // Taken out where it went in: the order there needs no second look.
            const Place it = placed[size_t(e.edge)];
            if (it == line.end())
                return false;
            if (it != line.begin() && std::next(it) != line.end() && meet(*std::prev(it), *std::next(it)))
                return false;
            line.erase(it);
        }
    }
    return true;
}

namespace {

// The clipping itself, on a loop checked simple.
bool clipEars(const std::vector<P>& loop, std::vector<std::array<int, 3>>* triangles)
{
    triangles->clear();
    const int n = int(loop.size());
    if (n < 3)
        return false;
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const P& a = loop[size_t(i)];
        const P& b = loop[size_t(i + 1 == n ? 0 : i + 1)];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0)
        return false;
    // Turns are measured against the loop's own direction: +1 counter-clockwise.
    const double turn = area > 0 ? 1 : -1;
    std::vector<int> prev(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        prev[size_t(i)] = i == 0 ? n - 1 : i - 1;
        next[size_t(i)] = i + 1 == n ? 0 : i + 1;
    }
    std::vector<char> gone(static_cast<size_t>(n), 0);
    const auto convex = [&](int v) {
        return turn * orient(loop[size_t(prev[size_t(v)])], loop[size_t(v)], loop[size_t(next[size_t(v)])]) > 0;
    };
    // Only a corner that is not convex can lie in an ear of a simple loop; one
    // that turns convex as its neighbours go never turns back, so the index
    // holds the first ones and is filtered as it is read.
    Grid grid(loop, 4);
    const auto each = [&](auto&& put) {
        for (int i = 0; i < n; ++i)
            if (!convex(i)) {
                const int c = grid.column(loop[size_t(i)].x), r = grid.row(loop[size_t(i)].y);
                put(c, r, c, r, i);
            }
    };
    grid.fill(each, size_t(n));
    // Each cell's live entries come first, up to its live end, with their
    // corners beside them: an entry whose corner is clipped or has turned
    // convex is swapped out of the way when a scan meets it, so that the
    // later, wider ears do not walk over it again.
    std::vector<uint32_t> liveEnd(grid.offsets.begin() + 1, grid.offsets.end());
    struct Entry {
        double x, y;
        int corner;
    };
    std::vector<Entry> entries(grid.entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        const int p = grid.entries[k];
        entries[k] = {loop[size_t(p)].x, loop[size_t(p)].y, p};
    }
    // One bit per cell that holds entries: a small table, where the offsets
    // of a tall ear's rows would each be a read from afar.
    std::vector<uint64_t> filled(size_t(grid.cells()) / 64 + 1, 0);
    for (int cell = 0; cell < grid.cells(); ++cell)
        if (grid.offsets[size_t(cell) + 1] != grid.offsets[size_t(cell)])
            filled[size_t(cell) / 64] |= uint64_t(1) << (cell % 64);
    // The same for blocks of Block x Block cells: a thin ear's box is mostly
    // empty, and a block row answers for Block rows of cells at once.
    constexpr int Block = 8;
    const int blocks = (grid.size() + Block - 1) / Block;
    std::vector<uint64_t> filledBlocks(size_t(blocks) * size_t(blocks) / 64 + 1, 0);
    for (int cell = 0; cell < grid.cells(); ++cell)
        if (grid.offsets[size_t(cell) + 1] != grid.offsets[size_t(cell)]) {
            const int block = (cell / grid.size()) / Block * blocks + (cell % grid.size()) / Block;
            filledBlocks[size_t(block) / 64] |= uint64_t(1) << (block % 64);
        }
    // Whether a bit from `from` to `to` (in one row) of `bits` is set.
    const auto anySet = [](const std::vector<uint64_t>& bits, int from, int to) {
        const size_t w0 = size_t(from) / 64, w1 = size_t(to) / 64;
        const uint64_t head = ~uint64_t(0) << (from % 64), tail = ~uint64_t(0) >> (63 - to % 64);
        if (w0 == w1)
            return (bits[w0] & head & tail) != 0;
        if (bits[w0] & head || bits[w1] & tail)
            return true;
        for (size_t k = w0 + 1; k < w1; ++k)
            if (bits[k])
                return true;
        return false;
    };
    // Whether a cell from `from` to `to` (in one row) holds entries.
    const auto anyFilled = [&](int from, int to) { return anySet(filled, from, to); };
    std::vector<char> indexed(static_cast<size_t>(n), 0);
    // The indexed corners neither clipped nor known convex: once none is
    // left, no corner can lie in an ear and every convex corner is one.
    int reflex = 0;
    for (int i = 0; i < n; ++i) {
        indexed[size_t(i)] = !convex(i);
        reflex += indexed[size_t(i)];
    }
    // Convex once, convex for good: the answer is kept.
    std::vector<char> known(static_cast<size_t>(n), 0);
    const auto stillReflex = [&](int p) {
        if (known[size_t(p)])
            return false;
        if (!convex(p))
            return true;
        known[size_t(p)] = 1;
        if (indexed[size_t(p)] && !gone[size_t(p)])
            --reflex;
        return false;
    };
    const auto isEar = [&](int v) {
        if (!convex(v))
            return false;
        if (reflex == 0)
            return true;
        const int u = prev[size_t(v)], w = next[size_t(v)];
        const P &a = loop[size_t(u)], &b = loop[size_t(v)], &c = loop[size_t(w)];
        const double xl = std::min({a.x, b.x, c.x}), xh = std::max({a.x, b.x, c.x});
        const double yl = std::min({a.y, b.y, c.y}), yh = std::max({a.y, b.y, c.y});
        const P* corners[3] = {&a, &b, &c};
        const int r0 = grid.row(yl), r1 = grid.row(yh);
        const int b0 = grid.column(xl), b1 = grid.column(xh);
        for (int r = r0; r <= r1; ++r) {
            if (r == r0 || r % Block == 0) {
                const int row = r / Block * blocks;
                if (!anySet(filledBlocks, row + b0 / Block, row + b1 / Block)) {
                    r = std::min(r1, (r / Block + 1) * Block - 1);
                    continue;
                }
            }
            // Most rows of a long ear's box hold no corner to test.
            if (!anyFilled(grid.cell(b0, r), grid.cell(b1, r)))
                continue;
            // The ear's reach within this row of cells (a long thin ear crosses
            // few of the cells of its box), a little wider for rounding.
            double lo = xh, hi = xl;
            if (r0 == r1) {
                lo = xl;
                hi = xh;
            } else {
                const double bandLow = std::max(yl, grid.rowBottom(r)), bandHigh = std::min(yh, grid.rowBottom(r + 1));
                for (int k = 0; k < 3; ++k) {
                    const P& p = *corners[k];
                    const P& q = *corners[(k + 1) % 3];
                    if (p.y == q.y) {
                        if (p.y >= bandLow && p.y <= bandHigh) {
                            lo = std::min({lo, p.x, q.x});
                            hi = std::max({hi, p.x, q.x});
                        }
                        continue;
                    }
                    double t0 = (bandLow - p.y) / (q.y - p.y), t1 = (bandHigh - p.y) / (q.y - p.y);
                    if (t0 > t1)
                        std::swap(t0, t1);
                    t0 = std::max(t0, 0.0);
                    t1 = std::min(t1, 1.0);
                    if (t0 > t1)
                        continue;
                    const double x0 = p.x + (q.x - p.x) * t0, x1 = p.x + (q.x - p.x) * t1;
                    lo = std::min({lo, x0, x1});
                    hi = std::max({hi, x0, x1});
                }
                if (lo > hi)
                    continue;
            }
            const int c0 = grid.column(lo) - 1, c1 = grid.column(hi) + 1;
            for (int col = std::max(c0, 0); col <= std::min(c1, grid.size() - 1); ++col) {
                const int cell = grid.cell(col, r);
                uint32_t& end = liveEnd[size_t(cell)];
                for (uint32_t k = grid.offsets[size_t(cell)]; k < end;) {
                    const Entry& e = entries[k];
                    const int p = e.corner;
                    if (gone[size_t(p)] || known[size_t(p)]) {
                        std::swap(entries[k], entries[--end]);
                        continue;
                    }
                    ++k;
                    if (e.x < xl || e.x > xh || e.y < yl || e.y > yh || p == u || p == v || p == w)
                        continue;
                    if (!stillReflex(p))
                        continue; // swapped out at its next visit
                    const P& q = loop[size_t(p)];
                    // On the ear's border counts as inside: the ear would touch it.
                    if (turn * orient(a, b, q) >= 0 && turn * orient(b, c, q) >= 0 && turn * orient(c, a, q) >= 0)
                        return false;
                }
            }
        }
        return true;
    };
    triangles->reserve(size_t(n) - 2);
    int left = n, v = 0, stop = 0;
    // Every corner is tried at most a few times round between two ears on
    // a sound loop; a loop that stalls goes back to the tessellator.
    size_t tries = 0;
    const size_t tryCap = size_t(n) * 64;
    while (left > 3) {
        if (++tries > tryCap)
            return false;
        if (isEar(v)) {
            const int u = prev[size_t(v)], w = next[size_t(v)];
            triangles->push_back({u, v, w});
            next[size_t(u)] = w;
            prev[size_t(w)] = u;
            if (indexed[size_t(v)] && !known[size_t(v)])
                --reflex;
            gone[size_t(v)] = 1;
            --left;
            // A neighbour the ear leaves convex stays so: its entry goes at the next scan.
            if (indexed[size_t(u)])
                stillReflex(u);
            if (indexed[size_t(w)])
                stillReflex(w);
            // On round the loop, so that the ears stay small.
            v = next[size_t(w)];
            stop = v;
            continue;
        }
        v = next[size_t(v)];
        if (v == stop)
            return false;
    }
    triangles->push_back({prev[size_t(v)], v, next[size_t(v)]});
    return true;
}

} // namespace

bool EarClip::triangulate(const std::vector<P>& loop, std::vector<std::array<int, 3>>* triangles)
{
    return triangulate(loop.data(), loop.size(), triangles);
}

bool EarClip::triangulate(const P* loop, size_t corners, std::vector<std::array<int, 3>>* triangles)
{
    triangles->clear();
    const int n = int(corners);
    if (n < 3)
        return false;
    // A corner on the straight line between its neighbours (a cut across a
    // flat wall leaves one at every diagonal of the wall) is left out while
    // the ears are clipped, where it would only slow the search, and put back
    // into the triangle that holds its edge.
    const auto at = [&](int i) -> const P& { return loop[size_t((i % n + n) % n)]; };
    std::vector<int> kept;
    kept.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const P &a = at(i - 1), &b = at(i), &c = at(i + 1);
        const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
        const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
        if (!(dot > 0))
            kept.push_back(i);
        else {
            // The plain square root answers all but the closest calls, which take
            // the careful lengths (as do sizes where the squares leave the range).
            const double rough = 1e-12 * std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
            const double size = std::fabs(cross);
            const bool sure = std::isnormal(rough) && (size > rough * 1.000001 || size < rough * 0.999999);
            const bool straight = sure ? size < rough : size <= 1e-12 * (std::hypot(ux, uy) * std::hypot(vx, vy));
            if (!straight)
                kept.push_back(i);
        }
    }
    const int m = int(kept.size());
    if (m < 3)
        return false;
    std::vector<P> reduced;
    reduced.reserve(size_t(m));
    for (int i : kept)
        reduced.push_back(loop[size_t(i)]);
    // The loop is simple when the reduced one is: each corner left out lies on
    // the edge that replaces its two.
    std::vector<std::array<int, 3>> ears;
    if (!isSimple(reduced) || !clipEars(reduced, &ears))
        return false;
    if (m == n) {
        *triangles = std::move(ears);
        return true;
    }
    triangles->reserve(size_t(n) - 2);
    // Each triangle's loop edges, with the corners left out between their ends,
    // are fanned: a fan from the opposite corner over the edge's corners.
    std::vector<std::array<int, 3>> local;
    for (const auto& ear : ears) {
        local.assign(1, {kept[size_t(ear[0])], kept[size_t(ear[1])], kept[size_t(ear[2])]});
        for (int k = 0; k < 3; ++k) {
            const int x = ear[size_t(k)], y = ear[size_t((k + 1) % 3)];
            if (y != (x + 1) % m)
                continue; // a diagonal
            const int from = kept[size_t(x)], to = kept[size_t(y)];
            if ((from + 1) % n == to)
                continue; // nothing left out there
            // The piece that holds the edge from -> to, turned to start with it.
            auto it = std::find_if(local.begin(), local.end(), [&](const std::array<int, 3>& t) {
                return (t[0] == from && t[1] == to) || (t[1] == from && t[2] == to) || (t[2] == from && t[0] == to);
            });
            if (it == local.end())
                return false;
            std::array<int, 3> t = *it;
            while (t[0] != from)
                t = {t[1], t[2], t[0]};
            local.erase(it);
            for (int a = from; a != to; a = (a + 1) % n)
                local.push_back({a, (a + 1) % n, t[2]});
        }
        triangles->insert(triangles->end(), local.begin(), local.end());
    }
    return true;
}

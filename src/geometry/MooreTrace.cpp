/*
 * Walks around marked cells on a grid and records the cells stepped on as closed or open raster
 * paths. The public functions turn their input into a grid of bit cells and hand it to a Tracer,
 * which scans row by row for a start cell and walks from each one found. The grid itself is the
 * shared state: lap and path bits set by one walk decide where later walks may start, open a path
 * or end it.
 */
#include "geometry/MooreTrace.h"

#include <QtGlobal>

#include <cmath>
#include <vector>

namespace {

struct Offset {
    int x, y;
};

// The eight directions run round the cell in order, 0 being +x and 2 being +y; the neighbour
// search in walk relies on consecutive numbers being adjacent directions.
constexpr int Dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int Dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

class Tracer {
public:
    Tracer(unsigned short* cells, int w, int h, int radius) : m_cells(cells), m_w(w), m_h(h)
    {
        for (int y = -radius; y <= radius; ++y) {
            for (int x = -radius; x <= radius; ++x) {
                // Distances are rounded to the nearest whole number. Radius 1 puts all eight
                // neighbours in the ring, since (1,1) gives 1.41 + 0.5 = 1.91, truncated to 1, and
                // leaves only (0,0) in the disc. Radius 0 gives a ring of (0,0) and an empty disc.
                const int d = static_cast<int>(std::sqrt(double(x * x + y * y)) + 0.5);
                if (d == radius)
                    m_ring.push_back({x, y});
                else if (d < radius)
                    m_disc.push_back({x, y});
            }
        }
    }

    PathList trace(int ox, int oy, int maxPaths)
    {
        PathList result;
        if (maxPaths == 0 || m_w <= 0 || m_h <= 0)
            return result;
        int remaining = maxPaths;
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                // A start cell has foreground on its ring but nothing marked within the disc, and
                // is not yet on a path itself.
                if ((cell(x, y) & MoorePath) || !test(x, y, m_ring, MooreForeground) ||
                    test(x, y, m_disc, MooreForeground | MooreBlocked | MoorePath))
                    continue;
                walk(x, y, ox, oy, &remaining, &result);
                if (remaining == 0)
                    return result;
            }
        }
        return result;
    }

private:
    unsigned short& cell(int x, int y) { return m_cells[y * m_w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_w && y < m_h; }
    bool has(int x, int y, unsigned mask) { return inside(x, y) && (cell(x, y) & mask); }

    bool test(int x, int y, const std::vector<Offset>& offsets, unsigned mask)
    {
        // An empty disc means radius 0, where the curve runs on the foreground cells themselves.
        // The test then asks whether the cell is interior, with all four side neighbours marked,
        // so that only border cells pass the callers' checks.
        if (offsets.empty()) {
            return x > 0 && has(x - 1, y, mask) && has(x + 1, y, mask) && has(x, y - 1, mask) &&
                   has(x, y + 1, mask);
        }
        for (const Offset& o : offsets)
            if (has(x + o.x, y + o.y, mask))
                return true;
        return false;
    }

    void walk(int sx, int sy, int ox, int oy, int* remaining, PathList* result)
    {
        // The first lap only sets MooreFirstLap; a path opens when the walk steps onto a cell that
        // already has that bit and has no path within the disc. onStart counts the passes that
        // finish on the start cell with or without a move, so a lone cell with no usable neighbour
        // ends after two passes and yields no path.
        int x = sx, y = sy, search = 0, onStart = 0;
        Path* open = nullptr;
        // Every move of an open path marks a cell, and a lap without one returns
        // to the start, so the walk is bounded; the cap only guards against a
        // grid changed under the walker.
        long long budget = 16LL * m_w * m_h + 64;
        while ((open || onStart < 2) && budget-- > 0) {
            for (int k = 0; k < 8; ++k) {
                const int dir = (search + k) % 8;
                const int cx = x + Dx[dir], cy = y + Dy[dir];
                if (!inside(cx, cy)) {
                    if (test(cx, cy, m_ring, MooreForeground) &&
                        !test(cx, cy, m_disc, MooreForeground | MooreBlocked))
                        qWarning("MooreTrace out of bounds: index = %d, max = %d", cy * m_w + cx, m_w * m_h);
                    continue;
                }
                if (!test(cx, cy, m_ring, MooreForeground) ||
                    test(cx, cy, m_disc, MooreForeground | MooreBlocked))
                    continue;
                unsigned short& c = cell(cx, cy);
                if (c & MoorePath) {
                    // Reaching a cell already on a path ends the open one, with that cell as its
                    // last point. This closes a loop, because the opening cell was marked too.
                    if (open) {
                        open->put(cx + ox, cy + oy, 0);
                        open = nullptr;
                        // A negative limit is never counted down, so it never reaches the 0 that
                        // stops the walk.
                        if (*remaining > 0)
                            --*remaining;
                    }
                } else if (!open && !(c & MooreFirstLap)) {
                    c |= MooreFirstLap;
                } else if (!open && test(cx, cy, m_disc, MoorePath)) {
                    // A path runs too close: do not start another beside it.
                } else {
                    if (!open) {
                        // The path joins the result as soon as it opens, so it is returned even if
                        // the walk stops before ending it.
                        open = new Path(1);
                        result->append(open);
                        open->put(x + ox, y + oy, 0);
                        cell(x, y) |= MoorePath;
                    }
                    open->put(cx + ox, cy + oy, 0);
                    c |= MoorePath;
                }
                x = cx;
                y = cy;
                // The next search begins just past the cell the walk came from, which is therefore
                // tried last. After a move in direction 0 the order is 5, 6, 7, 0, 1, 2, 3, 4, so
                // a dead end turns back.
                search = (dir + 5) % 8;
                break;
            }
            if (x == sx && y == sy)
                ++onStart;
            if (*remaining == 0)
                return;
        }
    }

    unsigned short* m_cells;
    int m_w, m_h;
    std::vector<Offset> m_ring, m_disc;
};

} // namespace

PathList mooreTrace2(unsigned short* cells, int w, int h, int radius, int ox, int oy, int maxPaths)
{
    if (!cells || radius < 0)
        return PathList();
    return Tracer(cells, w, h, radius).trace(ox, oy, maxPaths);
}

PathList mooreTrace2(float* values, int w, int h, int radius, int ox, int oy, int maxPaths)
{
    if (!values || w <= 0 || h <= 0)
        return PathList();
    std::vector<unsigned short> cells(static_cast<size_t>(w) * h);
    // Going through int lets negative values wrap to bits: -1.5 becomes -1 and then 65535. The
    // trace marks this copy, and values stays unchanged.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = static_cast<unsigned short>(static_cast<int>(values[i]));
    return mooreTrace2(cells.data(), w, h, radius, ox, oy, maxPaths);
}

PathList mooreTrace(const float* values, int w, int h, int radius, int ox, int oy, int maxPaths)
{
    if (!values || w <= 0 || h <= 0 || radius < 0)
        return PathList();
    // The margin keeps a curve around a border cell inside the grid. With w = 10 and radius 3 the
    // grid is 16 wide and cell (0,0) moves to (3,3).
    const int gw = w + 2 * radius, gh = h + 2 * radius;
    std::vector<unsigned short> cells(static_cast<size_t>(gw) * gh, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (values[y * w + x] != 0.0f)
                cells[(y + radius) * gw + (x + radius)] = MooreForeground;
    return mooreTrace2(cells.data(), gw, gh, radius, ox, oy, maxPaths);
}

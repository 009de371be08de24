// The grid, tracing and depth-pass work shared by pocket and inset paths.
#include "compiler/PocketGeometry.h"

#include "bits/Bit.h"
#include "curves/Indexer.h"
#include "curves/PointPath.h"
#include "geometry/PathIterator.h"
#include "geometry/PathSpline.h"
#include "geometry/Rect2d.h"
#include "geometry/Rounding.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

using TykMath::Point2d;

namespace Pocket {

namespace {

Switches readSwitches()
{
    // An unset HB_POCKET_SMOOTH_LINK reads as empty, which is not "0", so smoothing stays on. A
    // wall tolerance that does not parse to a finite number leaves the default of 4 in place.
    Switches s;
    s.noCap = qEnvironmentVariableIsSet("HB_POCKET_NOCAP");
    s.smoothLink = qgetenv("HB_POCKET_SMOOTH_LINK") != "0";
    const QByteArray tol = qgetenv("HB_POCKET_WALL_TOL");
    bool ok = false;
    const double value = tol.toDouble(&ok);
    if (!tol.isEmpty() && ok && std::isfinite(value))
        s.wallTolerance = value;
    return s;
}

Switches& current()
{
    // Read on first use. A reload assigns into this same object, so references handed out earlier
    // by switches() show the new values.
    static Switches s = readSwitches();
    return s;
}

} // namespace

const Switches& switches()
{
    return current();
}

void reloadSwitches()
{
    current() = readSwitches();
}

double maskResolution(double unitsPerInch)
{
    if (switches().noCap)
        return unitsPerInch;
    return std::min(unitsPerInch, 128.0);
}

bool liveBit(const Bit* bit)
{
    return bit && Bit::bits().contains(const_cast<Bit*>(bit));
}

// A square with corners (0,0), (2,0), (2,2), (0,2) comes out as 8 points, one per unit of its
// outline. The first point is not repeated at the end.
QList<Point2d> resampleLoop(const QList<Point2d>& loop)
{
    QList<Point2d> out;
    if (loop.isEmpty())
        return out;
    // Appends p and the points between, but not q, which the next segment or the closing one adds.
    // A length of 2.5 gives n = 3, so the points lie about 0.83 apart.
    const auto fill = [&out](const Point2d& p, const Point2d& q, double length) {
        const int n = static_cast<int>(std::ceil(length));
        out.append(p);
        for (int j = 1; j < n; ++j)
            out.append(Point2d(p.x + (q.x - p.x) * j / n, p.y + (q.y - p.y) * j / n));
    };
    Point2d p = loop.first();
    for (qsizetype i = 1; i < loop.size(); ++i) {
        const Point2d& q = loop[i];
        const double d = p.distanceTo(q);
        // A point at 0.1 or less leaves p where it was, so the next distance is still measured
        // from the last kept point and a run of tiny steps adds up instead of vanishing.
        if (d > 1) {
            fill(p, q, d);
            p = q;
        } else if (d > 0.1) {
            out.append(p);
            p = q;
        }
    }
    const double closing = p.distanceTo(loop.first());
    if (closing > 1)
        fill(p, loop.first(), closing);
    // Otherwise the last kept point is dropped: the loop closes on its first.
    if (out.isEmpty())
        out.append(loop.first());
    return out;
}

Polylines scaled(const Polylines& lines, double k, bool resample)
{
    Polylines out;
    for (QList<Point2d> line : lines) {
        if (k != 1)
            for (Point2d& p : line)
                p = Point2d(p.x * k, p.y * k);
        out.append(resample ? resampleLoop(line) : line);
    }
    return out;
}

bool Grid::build(const Polylines& loops, int margin, bool* holes)
{
    // Emptied first, so that a refusal below leaves no cells and a width and height of 0.
    cells.clear();
    w = h = 0;
    const TykMath::Rect2d box(PointPath::boundingBox(loops), 1.0);
    rect = TykMath::Rect2di(box, margin);
    const long long width = rect.width();
    const long long height = rect.height();
    // The product is formed in long long and checked before the sizes are narrowed to int. Cell
    // indices therefore fit an int everywhere else in the grid.
    if (width <= 0 || height <= 0 || width * height > CellBudget)
        return false;
    w = int(width);
    h = int(height);
    std::unique_ptr<unsigned int[]> mask(PointPath::genMask(loops, rect, false));
    cells.assign(mask.get(), mask.get() + size_t(w) * size_t(h));
    bool nested = false;
    for (unsigned& v : cells) {
        // After this loop only 2 and 3 remain, the two values that the wall band, the labelling
        // and the wall test start from.
        if (v >= 4) {
            v = 2;
            nested = true;
        } else if (v < 2) {
            // Unreached cells and outline cells joined to no region are
            // outside: the bit's centre must keep off the outline.
            v = 2;
        }
    }
    // The cells on an island's outline count as inside the region around
    // it; they are the island's, and the bit keeps off them as it keeps off
    // the outer outline's.
    for (const QList<Point2d>& line : loops) {
        if (line.isEmpty())
            continue;
        // A raster path visits every cell between its points.
        Path outline(1);
        for (const Point2d& p : line)
            outline.put(p.x - rect.x1, p.y - rect.y1, 0);
        // Returns to the first point, so the closing edge is blocked as well. Without it a gap
        // would stay open between the last and first points.
        outline.put(line.first().x - rect.x1, line.first().y - rect.y1, 0);
        for (const Path::GridPoint& g : outline.gridPoints())
            if (g.x >= 0 && g.x < w && g.y >= 0 && g.y < h)
                cells[size_t(g.y) * size_t(w) + size_t(g.x)] = 2;
    }
    if (holes)
        *holes = nested;
    return true;
}

int Grid::neighbour(int i, int direction) const
{
    // The four straight directions come first: isWall looks at only those by stopping at 4, and
    // trace prefers them over diagonals by taking the first hit.
    static constexpr int dx[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
    static constexpr int dy[8] = {0, 0, -1, 1, -1, -1, 1, 1};
    const int c = col(i) + dx[direction];
    const int r = row(i) + dy[direction];
    // Column and row are tested separately because a plain index would wrap. In a grid 10 wide,
    // the right neighbour of cell 9 would otherwise be cell 10, the start of the next row.
    if (c < 0 || c >= w || r < 0 || r >= h)
        return -1;
    return index(c, r);
}

bool Grid::valueWithin(int i, int radius, unsigned v) const
{
    const int c0 = col(i), r0 = row(i);
    const int r2 = radius * radius;
    for (int dy = -radius; dy <= radius; ++dy) {
        const int r = r0 + dy;
        if (r < 0 || r >= h)
            continue;
        for (int dx = -radius; dx <= radius; ++dx) {
            const int c = c0 + dx;
            // The disc includes its rim: with radius 2 the offset (2,0) counts, since 4 is not
            // above 4, while (2,1) gives 5 and does not.
            if (c < 0 || c >= w || dx * dx + dy * dy > r2)
                continue;
            if (cells[size_t(index(c, r))] == v)
                return true;
        }
    }
    return false;
}

// Works in two stages: inside cells touching the outside, diagonals included, are marked without a
// distance test, then the band spreads from them to neighbours that pass the disc test. Along a
// straight edge, radius 3 marks three rows of cells.
void Grid::growWallBand(int radius)
{
    std::vector<int> stack;
    const int n = w * h;
    for (int i = 0; i < n; ++i) {
        if (cells[size_t(i)] != 3)
            continue;
        for (int d = 0; d < 8; ++d) {
            const int j = neighbour(i, d);
            if (j >= 0 && cells[size_t(j)] == 2) {
                cells[size_t(i)] = 1;
                stack.push_back(i);
                break;
            }
        }
    }
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        for (int d = 0; d < 8; ++d) {
            const int j = neighbour(i, d);
            if (j >= 0 && cells[size_t(j)] == 3 && valueWithin(j, radius, 2)) {
                // Marked before it is pushed, so a cell enters the stack once. The mark 1 differs
                // from 2, so marked cells never count as outside in later distance tests.
                cells[size_t(j)] = 1;
                stack.push_back(j);
            }
        }
    }
}

// Cells that fail the test keep the value 3. That matters afterwards, because isWall recognises
// the rim of a labelled area by its neighbours still valued 3.
unsigned Grid::labelAreas(const std::function<bool(int)>& open)
{
    unsigned label = 3;
    std::vector<int> stack;
    const int n = w * h;
    for (int i = 0; i < n; ++i) {
        if (cells[size_t(i)] != 3 || !open(i))
            continue;
        // Raised before use, so the first area gets 4. With two areas the label ends at 5 and the
        // function returns 2.
        ++label;
        cells[size_t(i)] = label;
        stack.push_back(i);
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            for (int d = 0; d < 8; ++d) {
                const int j = neighbour(k, d);
                if (j >= 0 && cells[size_t(j)] == 3 && open(j)) {
                    cells[size_t(j)] = label;
                    stack.push_back(j);
                }
            }
        }
    }
    return label - 3;
}

void Grid::replace(unsigned from, unsigned to)
{
    std::replace(cells.begin(), cells.end(), from, to);
}

bool Grid::isWall(int i, unsigned label) const
{
    // A traced cell holds 1 rather than the label, so it stops being a wall cell and the trace
    // cannot take it twice.
    if (cells[size_t(i)] != label)
        return false;
    for (int d = 0; d < 4; ++d) {
        const int j = neighbour(i, d);
        if (j >= 0 && cells[size_t(j)] == 3)
            return true;
    }
    return false;
}

int Grid::countWall(unsigned label) const
{
    int count = 0;
    for (int i = 0; i < w * h; ++i)
        if (isWall(i, label))
            ++count;
    return count;
}

// The walk takes the first free wall cell in direction order. At a dead end where stop() declines,
// it gives up its tip and looks for another way from the cells before it. The result is never
// empty: a start with no wall neighbour comes back alone.
std::vector<int> Grid::trace(int start, unsigned label, const std::function<bool(const std::vector<int>&)>& stop)
{
    std::vector<int> t{start};
    cells[size_t(start)] = 1;
    const auto nextWall = [&](int from, int skipA, int skipB) {
        for (int d = 0; d < 8; ++d) {
            const int j = neighbour(from, d);
            if (j >= 0 && j != skipA && j != skipB && isWall(j, label))
                return j;
        }
        return -1;
    };
    // Each step either takes a wall cell for good or shortens the trace, so
    // the walk ends; the guard only protects against a broken grid.
    for (long long guard = 8LL * w * h + 64; guard > 0; --guard) {
        const int next = nextWall(t.back(), -1, -1);
        if (next >= 0) {
            cells[size_t(next)] = 1;
            t.push_back(next);
            continue;
        }
        if (stop(t))
            break;
        std::vector<int> off{t.back()};
        t.pop_back();
        // Only the tip gets its label back; the cells removed while backing up stay marked 1 and
        // cannot be taken again.
        cells[size_t(off.front())] = label;
        bool found = false;
        for (int k = 0; k < 5 && !t.empty(); ++k) {
            const int cell = t.back();
            t.pop_back();
            off.push_back(cell);
            const size_t m = off.size();
            // The tip is a wall candidate again, so without these exclusions the first steps back
            // could turn straight onto the dead end just left.
            const int skipA = off[m - 2];
            const int skipB = m >= 3 ? off[m - 3] : -1;
            const int alt = nextWall(cell, skipA, skipB);
            if (alt >= 0) {
                cells[size_t(alt)] = 1;
                t.push_back(alt);
                found = true;
                break;
            }
        }
        if (!found) {
            // No other way was found, so the removed cells go back in their former order and the
            // trace ends as it stood at the dead end.
            for (auto it = off.rbegin(); it != off.rend(); ++it) {
                cells[size_t(*it)] = 1;
                t.push_back(*it);
            }
            break;
        }
    }
    return t;
}

bool Grid::holds(double x, double y, unsigned label) const
{
    // Also keeps the clamps below valid, since an empty grid would give them an upper bound of -1,
    // under the lower one.
    if (w <= 0 || h <= 0)
        return false;
    const int c = std::clamp(TykMath::roundHalfAway(x - rect.x1), 0, w - 1);
    const int r = std::clamp(TykMath::roundHalfAway(y - rect.y1), 0, h - 1);
    return cells[size_t(index(c, r))] == label;
}

Loop traceLoop(const Grid& grid, const std::vector<int>& trace, bool ccw)
{
    Loop loop;
    loop.reserve(trace.size());
    // The sum uses columns and rows within the grid, while the points get absolute coordinates.
    // Cells (1,1), (2,1), (2,2), (1,2) add up to -1 - 2 + 0 + 4, and the return to the origin adds
    // 2, making 3: kept with ccw, reversed without.
    double sum = 0;
    double px = 0, py = 0;
    for (int i : trace) {
        const double x = grid.col(i), y = grid.row(i);
        sum += (px - x) * (py + y);
        px = x;
        py = y;
        loop.push_back({double(grid.rect.x1) + x, double(grid.rect.y1) + y, 0});
    }
    sum += (px - 0) * (py + 0);
    if (ccw ? sum < 0 : sum >= 0)
        std::reverse(loop.begin(), loop.end());
    return loop;
}

// Twice the enclosed area, signed with the same sense as in traceLoop. The points (0,0), (1,0),
// (1,1), (0,1) give 2, and the reverse order gives -2; an empty loop gives 0.
double closedSum(const Loop& loop)
{
    double sum = 0;
    for (size_t j = 0; j < loop.size(); ++j) {
        const P3& a = loop[j];
        const P3& b = loop[(j + 1) % loop.size()];
        sum += (a.y + b.y) * (a.x - b.x);
    }
    return sum;
}

double loopLength(const Loop& loop)
{
    // The segment from the last point back to the first is not counted, so the four corners of a
    // unit square give 3.
    double length = 0;
    for (size_t j = 1; j < loop.size(); ++j)
        length += std::hypot(loop[j].x - loop[j - 1].x, loop[j].y - loop[j - 1].y);
    return length;
}

Loop pathPoints(const Path& path)
{
    Loop out;
    if (path.isEmpty())
        return out;
    const double s = path.scale();
    for (const Path::GridPoint& g : path.gridPoints())
        out.push_back({g.x / s, g.y / s, g.z / s});
    return out;
}

// The caller owns the returned path.
Path* toPath(const Loop& loop, int scale)
{
    auto* path = new Path(scale);
    for (const P3& p : loop)
        path->put(p.x, p.y, p.z);
    path->end();
    return path;
}

Loop reversed(const Loop& loop)
{
    return Loop(loop.rbegin(), loop.rend());
}

Loop smoothLoop(const Loop& loop, int scale, double tolerance)
{
    const std::unique_ptr<Path> traced(toPath(loop, scale));
    const PathSpline spline(PathIterator(traced.get(), PathIterator::Plain), tolerance, 0);
    Path drawn(scale);
    spline._genPath(&drawn, 1.0, 1.0, 1.0, spline.originX(), spline.originY(), spline.originZ());
    drawn.end();
    Loop out = pathPoints(drawn);
    // Heights are cleared, so whoever needs cutting points must set z again after smoothing. If
    // drawing yields fewer than two points, the loop is returned as it came, with its own heights.
    for (P3& p : out)
        p.z = 0;
    return out.size() >= 2 ? out : loop;
}

PathList depthPasses(const std::vector<Loop>& loops, int scale, double factor, double total, double pass,
                     bool multiPass)
{
    int count = 1;
    if (multiPass && pass > 0 && total > pass)
        count = static_cast<int>(std::ceil(total / pass));
    // The step is rounded up to a whole unit and the last pass is cut back to the total. A total
    // of 100 with a pass of 40 gives 3 passes and a step of 34, so the depths are 34, 68 and 100.
    const double step = std::ceil(total / count);
    PathList out;
    for (const Loop& loop : loops) {
        if (loop.empty())
            continue;
        // A loop is taken through all its depths before the next loop starts, so the passes of one
        // loop lie next to each other in the list.
        for (int i = 1; i <= count; ++i) {
            const double z = std::min(total, i * step);
            auto* path = new Path(scale);
            for (const P3& p : loop)
                path->put(p.x * factor, p.y * factor, p.z != 0 ? z : 0.0);
            path->end();
            out.append(path);
        }
    }
    return out;
}

} // namespace Pocket

// Inset wall loops: mask, open areas, one trace per wall, linking and depth
// passes.
#include "compiler/InsetPointPath.h"

#include "bits/Bit.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

using Pocket::Loop;
using Pocket::P3;
using TykMath::Point2d;

InsetPointPath::InsetPointPath(const Polylines& loops, Bit* b, double d, double pass)
    : PointPath(loops), bit(b), depth(d), maxPassDepth(pass)
{
}

InsetPointPath::~InsetPointPath() = default;

PathList InsetPointPath::getPaths(int scale, double unitsPerInch, bool multiPass, bool, bool) const
{
    if (!m_dirty && scale == m_scale)
        return m_paths;
    m_paths.clear();
    m_error.clear();
    m_scale = scale;
    // Cleared before the checks below, so a failed build is cached too: the empty list comes back
    // until markDirty() or another scale.
    m_dirty = false;
    if (!Pocket::liveBit(bit)) {
        bit = nullptr;
        m_error = QStringLiteral("inset: no bit, no wall paths");
        qWarning().noquote() << m_error;
        return m_paths;
    }

    // The grid has at most 128 cells per inch, like the pocket's: at the
    // board's full resolution a large region would need a billion cells.
    const double res = Pocket::maskResolution(unitsPerInch);
    // Board units to grid cells: 1000 units and 100 cells per inch would give 0.1. The depth
    // passes get the inverse, 10, to return to board units.
    const double k = res / unitsPerInch;
    const Polylines loops = Pocket::scaled(m_polylines, k, true);

    // Rounded up so that the radius in cells is never short of the real one: 0.2 in at 128 cells
    // per inch is 12.8, so R is 13.
    const int R = static_cast<int>(std::ceil(bit->width(float(depth)) * 0.5 * res));
    qDebug().noquote() << QString::asprintf("Bit Radius = %d", R);

    Pocket::Grid grid;
    bool holes = false;
    if (!grid.build(loops, 2 * R + 2, &holes)) {
        m_error = QStringLiteral("inset: region too large or empty (over %1 cells), no wall paths")
                      .arg(Pocket::CellBudget);
        qWarning().noquote() << m_error;
        return m_paths;
    }
    qDebug().noquote() << QString::asprintf("maskBB: l:%d, t:%d, w:%d, h:%d", grid.rect.x1, grid.rect.y1, grid.w,
                                            grid.h);

    unsigned labels = 0;
    if (!holes) {
        qDebug().noquote() << "generating mask using fast (exclusion) method";
        grid.growWallBand(R + 1);
        labels = grid.labelAreas([](int) { return true; });
        grid.replace(1, 3);
    } else {
        // Around islands the band would have to grow from every hole; each
        // cell is tested against the whole disc instead.
        qDebug().noquote() << "generating mask using slow (inclusion) method";
        // The disc test must read the mask as it stood before labelling, since the labels are
        // written into grid itself.
        const Pocket::Grid before = grid;
        labels = grid.labelAreas([&](int i) { return !before.valueWithin(i, R + 1, 2); });
    }
    qDebug().noquote() << QString::asprintf("have %u insets", labels);

    std::vector<Loop> working;
    // Area labels count up from 4, so three areas carry 4, 5 and 6.
    for (unsigned label = 4; label < 4 + labels; ++label) {
        const int boundaryCells = grid.countWall(label);
        const auto stop = [&](const std::vector<int>& t) {
            // Bounds a walk that never closes: it ends once it has as many cells as the area has
            // wall cells.
            if (int(t.size()) >= boundaryCells)
                return true;
            // Closed: the walk has come back next to where it began.
            const int dc = std::abs(grid.col(t.back()) - grid.col(t.front()));
            const int dr = std::abs(grid.row(t.back()) - grid.row(t.front()));
            // The first few cells lie near the start in any case, so closing counts only from the
            // sixth cell on.
            return t.size() >= 6 && dc <= 1 && dr <= 1;
        };
        std::vector<Loop> list;
        // One area can have several walls, such as an outer one and one round an island. Each
        // search begins again at cell 0, so a trace has to use up at least its start cell, or this
        // loop would not end.
        for (;;) {
            int start = -1;
            for (int i = 0; i < grid.w * grid.h; ++i)
                if (grid.isWall(i, label)) {
                    start = i;
                    break;
                }
            if (start < 0)
                break;
            const Loop loop = Pocket::traceLoop(grid, grid.trace(start, label, stop), false);
            // Traces shorter than the bit radius are dropped as too small to follow.
            if (Pocket::loopLength(loop) >= R)
                list.push_back(Pocket::smoothLoop(loop, scale, 0.5));
        }
        // An area whose traces were all dropped still adds a loop here, an empty one.
        working.push_back(link(list));
    }

    qDebug().noquote() << QString::asprintf("workingPathList has %d paths", int(working.size()));
    m_paths = Pocket::depthPasses(working, scale, unitsPerInch / res, depth * unitsPerInch,
                                  maxPassDepth * unitsPerInch, multiPass);
    return m_paths;
}

// Joins an area's wall loops into one path, going through them in the order they were traced. The
// z written here is a marker, not a depth: 1 on wall points, 0 on the lifted points between them.
// The first loop must not be empty, as its ends are read unchecked.
Loop InsetPointPath::link(const std::vector<Loop>& loops) const
{
    Loop path;
    if (loops.empty())
        return path;
    const auto put = [&](double x, double y, double z) { path.push_back({x, y, z}); };
    // Lifted points every unit along the straight line from a toward b.
    const auto lifted = [&](const P3& a, const P3& b) {
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        // Both ends are left out, as the loops supply them: a distance of 5 gives four points, and
        // one of 1 or less gives none.
        for (int j = 1; j < d; ++j)
            put(a.x + (b.x - a.x) * j / d, a.y + (b.y - a.y) * j / d, 0);
    };
    const auto closeGap = [&](const Loop& loop) {
        const P3& first = loop.front();
        const P3& last = loop.back();
        // Traces may stop short of their start. A gap over 8 is crossed lifted, back to the first
        // point; a smaller one adds no points.
        if (std::hypot(first.x - last.x, first.y - last.y) > 8) {
            lifted(last, first);
            return true;
        }
        return false;
    };

    const Loop& head = loops.front();
    for (const P3& p : head)
        put(p.x, p.y, 1);
    // The point the path has reached, from which the nearest entry to the next loop is sought.
    P3 c = closeGap(head) ? head.front() : head.back();
    for (size_t li = 1; li < loops.size(); ++li) {
        const Loop& loop = loops[li];
        if (loop.empty())
            continue;
        size_t entry = 0;
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < loop.size(); ++i) {
            const double d = std::hypot(loop[i].x - c.x, loop[i].y - c.y);
            // The strict comparison keeps the earliest of equally near points.
            if (d < best) {
                best = d;
                entry = i;
            }
        }
        lifted(c, loop[entry]);
        // The loop is cut open at its entry and run round from there: with ten points and entry 4
        // it goes 4 to 9, over the gap if there is one, then 0 to 3, which leaves c at point 3.
        for (size_t i = entry; i < loop.size(); ++i)
            put(loop[i].x, loop[i].y, 1);
        closeGap(loop);
        for (size_t i = 0; i < entry; ++i)
            put(loop[i].x, loop[i].y, 1);
        c = entry == 0 ? loop.back() : loop[entry - 1];
    }
    const P3 first = path.front();
    const P3 last = path.back();
    // When the path ends within 8 of its beginning, a lifted point at the beginning finishes it.
    if (std::hypot(first.x - last.x, first.y - last.y) < 8)
        put(first.x, first.y, 0);
    return path;
}

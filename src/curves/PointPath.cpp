// Point polylines of spline outlines, their raster paths and region masks.
#include "curves/PointPath.h"

#include "curves/Indexer.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/SplineSampler.h"
#include "curves/VSplineBase.h"
#include "geometry/Rounding.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

using TykMath::Point2d;

namespace {

// Samples spline outlines into point polylines and serves them in two forms: raster paths cached
// per scale, and a grid labelled by how deeply each cell is nested. Construction from spline data
// splits the items into joined runs, samples each run and takes the box of the result; getPaths
// rebuilds its cached paths only for a new scale. The mask functions keep no state but a
// process-wide cell budget: they check the area against it, draw the outlines into zeroed cells,
// then alternate between filling regions and sweeping outline cells.
QList<Point2d> sampleRun(const SplineData* source, const QList<VSplineBase*>& run)
{
    // The run's items are borrowed, not copied: the list does not own them.
    auto* list = new SplineList();
    // Must be cleared before the list is released, since the items still belong to the source data
    // and would otherwise go with the temporary list.
    list->ownsItems = false;
    list->items = run;
    SplineData piece(list);
    SplineList::release(list); // the piece holds the only reference now
    piece.transform = source->transform;
    SplineSampler sampler(&piece);
    sampler.evaluate(0.4);
    QList<Point2d> line;
    const long n = sampler.pointCount();
    if (n < 1)
        return line;
    Point2d last;
    sampler.getPoint(0, last.x, last.y);
    line.append(last);
    for (long i = 1; i < n; ++i) {
        Point2d p;
        sampler.getPoint(i, p.x, p.y);
        // Distance is measured from the last point kept, not the last one sampled, so slow drift
        // still adds up: samples at x = 0, 0.06 and 0.12 keep 0 and 0.12.
        if (std::hypot(p.x - last.x, p.y - last.y) > 0.1) {
            line.append(p);
            last = p;
        }
    }
    return line;
}

// Sets every cell an 8-connected line visits, both ends included.
void drawLine(unsigned int* cells, int w, int h, int x0, int y0, int x1, int y1, unsigned int label)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Bresenham's error term: from (0,0) to (3,1) dx is 3, dy is -1 and err starts at 2, and the
    // cells set are (0,0), (1,0), (2,1) and (3,1).
    int err = dx + dy;
    for (;;) {
        // Cells off the grid are skipped but the walk goes on, so a line that leaves the area and
        // comes back is still drawn where it is inside.
        if (x0 >= 0 && x0 < w && y0 >= 0 && y0 < h)
            cells[y0 * w + x0] = label;
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace

PointPath::PointPath(const SplineData* data) : m_polylines(initPoints(data))
{
    // The box is taken in the body because m_box is declared before m_polylines: an initializer
    // for it would run before the points exist.
    m_box = boundingBox(m_polylines);
}

PointPath::PointPath(const Polylines& polylines) : m_polylines(polylines)
{
    m_box = boundingBox(m_polylines);
}

PointPath::~PointPath() = default;

PointPath* PointPath::clone() const
{
    return new PointPath(*this);
}

PointPath::Polylines PointPath::initPoints(const SplineData* data)
{
    Polylines result;
    QList<VSplineBase*> run;
    for (VSplineBase* item : std::as_const(data->splines->items)) {
        // Skipped before the join test below, so a spacer or marker between two items that meet
        // does not split their run.
        if (item->type() == VSplineBase::Spacer || item->type() == VSplineBase::Marker)
            continue;
        if (!run.isEmpty() && item->start != run.last()->end) {
            result.append(sampleRun(data, run));
            run.clear();
        }
        run.append(item);
    }
    if (!run.isEmpty())
        result.append(sampleRun(data, run));
    return result;
}

TykMath::Rect2d PointPath::boundingBox(const Polylines& polylines)
{
    TykMath::Rect2d box;
    bool first = true;
    for (const QList<Point2d>& line : polylines)
        for (const Point2d& p : line) {
            // The first point replaces the default box instead of growing it, which would pull the
            // default's own corners into the result. Without points the default box is returned.
            if (first) {
                box = TykMath::Rect2d(p, p);
                first = false;
            } else {
                box |= p;
            }
        }
    return box;
}

PathList PointPath::getPaths(int scale, double, bool, bool, bool) const
{
    // The cache holds one scale at a time; asking for another scale drops the previous paths.
    if (m_dirty || scale != m_scale) {
        m_paths.clear();
        for (const QList<Point2d>& line : m_polylines) {
            auto* path = new Path(scale);
            for (const Point2d& p : line)
                path->put(p.x, p.y, path->lastZ());
            path->end();
            m_paths.append(path);
        }
        m_scale = scale;
        m_dirty = false;
    }
    return m_paths;
}

namespace {

std::atomic<qint64> maskCellBudget{PointPath::MaxMaskCells};

// Whether an area of that many cells is too large to label (logged).
bool tooLargeMask(qint64 wide, qint64 high)
{
    const qint64 budget = maskCellBudget.load(std::memory_order_relaxed);
    // Each side is tested before the product: with both at most 2^28 the product is at most 2^56
    // and cannot overflow 64 bits.
    if (wide > budget || high > budget || wide * high > budget) {
        qWarning("outline mask of %lld x %lld cells is too large", wide, high);
        return true;
    }
    return false;
}

// Labels the w x h cells (all 0 on entry) as genMask describes; false when
// checkTouching is set and two outlines touch.
bool labelMask(const PointPath::Polylines& polylines, TykMath::Rect2di area, int w, int h, bool checkTouching,
               unsigned int* cells)
{
    const int n = w * h;
    unsigned int label = 2;
    for (const QList<Point2d>& line : polylines) {
        int fx = 0, fy = 0, px = 0, py = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const int x = TykMath::roundHalfAway(line[i].x - area.x1);
            const int y = TykMath::roundHalfAway(line[i].y - area.y1);
            if (i == 0) {
                fx = x;
                fy = y;
                if (x >= 0 && x < w && y >= 0 && y < h)
                    cells[y * w + x] = label;
            } else {
                drawLine(cells, w, h, px, py, x, y, label);
            }
            px = x;
            py = y;
        }
        // Closes the outline when its last point falls in another cell than its first; an open
        // ring would let the fill below run through the gap.
        if (!line.isEmpty() && (px != fx || py != fy))
            drawLine(cells, w, h, px, py, fx, fy, label);
        ++label;
    }

    const Indexer ix(w, h);
    for (int i = 0; i < n; ++i) {
        const unsigned int own = cells[i];
        if (own < 2)
            continue;
        // Cells already passed hold 1 and no longer compare as outlines. Nothing is missed by
        // that, as two neighbouring cells of different outlines are compared when the earlier one
        // is visited.
        cells[i] = 1;
        if (!checkTouching)
            continue;
        for (int d = 0; d < 8; ++d) {
            const int j = ix.neighborOf(i, Indexer::Neighbors(d));
            if (j >= 0 && cells[j] >= 2 && cells[j] != own)
                return false;
        }
    }

    // Whether a side neighbour (left, right, above, below) of (x, y) holds l.
    const auto touches = [&](int x, int y, unsigned int l) {
        const unsigned int* at = cells + static_cast<size_t>(y) * w + x;
        return (x > 0 && at[-1] == l) || (x + 1 < w && at[1] == l) || (y > 0 && at[-w] == l) ||
               (y + 1 < h && at[w] == l);
    };
    // Labels the unreached cells joined to (x, y) through their sides with l,
    // a row run at a time: the stack holds one cell per run still to label,
    // not one per cell.
    std::vector<std::pair<int, int>> runs;
    // Joins cells through their sides only, which is what makes the outlines tight: a drawn line
    // may step diagonally, and a fill that also moved diagonally would slip between two such
    // cells. The label must not be 0, or filled cells would look unreached and the loop would not
    // end.
    const auto fill = [&](int x, int y, unsigned int l) {
        runs.assign(1, {x, y});
        while (!runs.empty()) {
            const auto [sx, sy] = runs.back();
            runs.pop_back();
            unsigned int* row = cells + static_cast<size_t>(sy) * w;
            // The same cell can be stacked from the rows above and below, so it may have been
            // labelled since it was pushed.
            if (row[sx] != 0)
                continue;
            int x0 = sx, x1 = sx;
            while (x0 > 0 && row[x0 - 1] == 0)
                --x0;
            while (x1 + 1 < w && row[x1 + 1] == 0)
                ++x1;
            for (int k = x0; k <= x1; ++k)
                row[k] = l;
            for (const int ny : {sy - 1, sy + 1}) {
                if (ny < 0 || ny >= h)
                    continue;
                const unsigned int* next = cells + static_cast<size_t>(ny) * w;
                // Pushes just the first cell of each unreached stretch under the run; the widening
                // above finds the rest of it.
                for (int k = x0; k <= x1; ++k)
                    if (next[k] == 0 && (k == x0 || next[k - 1] != 0))
                        runs.emplace_back(k, ny);
            }
        }
    };
    // Labels are counted in 8 bits; regions nested deeper than label 255 stay unreached.
    for (unsigned int l = 2; l <= 255; ++l) {
        bool seeded = false;
        // The outer region is whatever joins cell (0,0). If an outline covers that cell nothing is
        // seeded, the loop ends after one sweep and the grid holds only 0 and 1, so the area needs
        // a margin at that corner.
        if (l == 2) {
            if (cells[0] == 0) {
                fill(0, 0, l);
                seeded = true;
            }
        } else {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (cells[static_cast<size_t>(y) * w + x] == 0 && touches(x, y, l - 1)) {
                        fill(x, y, l);
                        seeded = true;
                    }
        }
        // In place and in row order: an outline cell takes the label of a
        // neighbour that took it earlier in the same sweep.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // This sweep carries the label across the outline to its inner side, where the
                // next round looks for seeds. A row through a ring in a larger grid goes from 0 1
                // 0 1 0 to 2 1 0 1 2 by the fill, to 2 2 0 2 2 here, and to 2 2 3 2 2 in the next
                // round.
                unsigned int& cell = cells[static_cast<size_t>(y) * w + x];
                if (cell == 1 && touches(x, y, l))
                    cell = l;
            }
        if (!seeded)
            break;
    }
    return true;
}

} // namespace

void PointPath::limitMaskCells(qint64 cells)
{
    // Relaxed order is enough, since the budget is a lone number that guards no other data.
    maskCellBudget.store(cells >= 1 && cells <= MaxMaskCells ? cells : MaxMaskCells, std::memory_order_relaxed);
}

qint64 PointPath::maskCellLimit()
{
    return maskCellBudget.load(std::memory_order_relaxed);
}

unsigned int* PointPath::genMask(const Polylines& polylines, TykMath::Rect2di area, bool checkTouching)
{
    // Widened before subtracting, because the difference of two int coordinates can overflow an
    // int.
    const qint64 wide = qint64(area.x2) - area.x1;
    const qint64 high = qint64(area.y2) - area.y1;
    if (wide <= 0 || high <= 0)
        return new unsigned int[1]{0}; // nothing to label; still an array the caller frees
    if (tooLargeMask(wide, high))
        return nullptr;
    const int w = int(wide);
    const int h = int(high);
    // The trailing brackets zero the cells, which labelMask relies on: 0 is its mark for an
    // unreached cell.
    auto* cells = new (std::nothrow) unsigned int[size_t(w) * size_t(h)]();
    if (!cells)
        return nullptr;
    if (!labelMask(polylines, area, w, h, checkTouching, cells)) {
        delete[] cells;
        return nullptr;
    }
    return cells;
}

bool PointPath::genMask(const Polylines& polylines, TykMath::Rect2di area, bool checkTouching,
                        std::vector<unsigned int>* cells)
{
    cells->clear();
    const qint64 wide = qint64(area.x2) - area.x1;
    const qint64 high = qint64(area.y2) - area.y1;
    if (wide <= 0 || high <= 0) {
        cells->assign(1, 0); // nothing to label, as the array form gives
        return true;
    }
    if (tooLargeMask(wide, high))
        return false;
    const int w = int(wide);
    const int h = int(high);
    try {
        cells->assign(size_t(w) * size_t(h), 0);
    } catch (const std::bad_alloc&) {
        cells->clear();
        return false;
    }
    if (!labelMask(polylines, area, w, h, checkTouching, cells->data())) {
        // Emptied so that a half-labelled grid is not left with the caller.
        cells->clear();
        return false;
    }
    return true;
}

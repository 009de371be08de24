// Queries on a built smooth path: samples, lengths, points at a distance, raster paths and
// offsets, drawing, hit tests and closest points, intersections and the trim split, and the
// region map of inside, outline and outside cells.
#include "paths/SmPath.h"

#include "curves/CurveView.h"
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"
#include "curves/SmMap.h"
#include "geometry/Path.h"
#include "core/RowThreads.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

// ---- Sampling and measuring ----

bool SmPath::evaluate(double step)
{
    // A step of no length would divide by zero below and never advance along a curve.
    if (m_curves.isEmpty() || !(step > 0.0))
        return false;
    // The length is checked before the samples are cleared, so a refused call leaves the samples
    // of an earlier one in place.
    const double total = length();
    // Written as a negated test so that a length that is not a number is refused as well.
    if (!(total > 0.0))
        return false;
    m_samples.clear();
    // Room for three doubles a sample, with one unit of length added per curve as a margin: a
    // total of 100 over 2 curves at step 1 reserves 102 * 3 = 306 doubles. This is a capacity and
    // does not limit how many samples the curves may add.
    m_samples.reserve(static_cast<qsizetype>(std::ceil((total + m_curves.size()) / step)) * 3);
    for (SmCurve* c : m_curves) {
        if (c)
            c->evaluate(m_samples, step);
    }
    return true;
}

// m_samples is flat, with x, y and z in turn, so sample 2 starts at index 6. The index is not
// checked here: i must lie from 0 to m_samples.size() / 3 - 1, which also means that evaluate must
// have filled the list.
void SmPath::getPoint(long i, double& x, double& y) const
{
    x = m_samples[3 * i];
    y = m_samples[3 * i + 1];
}

void SmPath::getPoint(long i, double& x, double& y, double& z) const
{
    x = m_samples[3 * i];
    y = m_samples[3 * i + 1];
    z = m_samples[3 * i + 2];
}

double SmPath::length() const
{
    // m_curves may hold null entries; they add no length.
    double sum = 0.0;
    for (const SmCurve* c : m_curves)
        sum += c ? c->length() : 0.0;
    return sum;
}

double SmPath::preciseLength() const
{
    double sum = 0.0;
    for (const SmCurve* c : m_curves)
        sum += c ? c->preciseLength() : 0.0;
    return sum;
}

namespace {

// Finds the curve that holds distance d along the path and passes the remainder to that curve.
// With lengths 10 and 5, d = 12 fails 12 <= 10, then passes 12 <= 15, so the second curve is asked
// for its point at 2 and the result is 1. A d of exactly 10 belongs to the end of the first curve.
// Past the end the result is -1 and x and y keep their old values. The index is the position in
// the list, null entries included.
template <class Length, class Point>
long walkToDistance(const QList<SmCurve*>& curves, double d, double& x, double& y, Length len, Point point)
{
    double cumulative = 0.0;
    for (qsizetype i = 0; i < curves.size(); ++i) {
        const SmCurve* c = curves[i];
        if (!c)
            continue;
        const double l = len(c);
        if (d <= cumulative + l) {
            point(c, d - cumulative, x, y);
            return static_cast<long>(i);
        }
        cumulative += l;
    }
    return -1;
}

} // namespace

long SmPath::getPointAtDistance(double d, double& x, double& y) const
{
    return walkToDistance(
        m_curves, d, x, y, [](const SmCurve* c) { return c->length(); },
        [](const SmCurve* c, double s, double& px, double& py) { c->getPointAtDistance(s, px, py); });
}

// The length and the point lookup must use the same measure, here the precise one. Mixing the two
// would leave a remainder that does not fit the curve it is passed to.
long SmPath::getPointAtPreciseDistance(double d, double& x, double& y) const
{
    return walkToDistance(
        m_curves, d, x, y, [](const SmCurve* c) { return c->preciseLength(); },
        [](const SmCurve* c, double s, double& px, double& py) { c->getPointAtPreciseDistance(s, px, py); });
}

// ---- Conversion, offset, display ----

void SmPath::sampleInto(const SmCurve* curve, Path* out)
{
    // A curve without length, or with its parameters reversed, adds no point.
    const double len = curve->length();
    const double t0 = curve->startParam(), t1 = curve->endParam();
    if (!(t1 >= t0) || !(len > 0.0))
        return;
    // One step is the parameter range divided by the length, so the samples number about one per
    // unit of length. Parameters 0 to 2 over a length of 50 give a step of 0.04, n = 50 and 51
    // points.
    const double step = (t1 - t0) / len;
    // Reached when the start and end parameters are equal: the curve is reduced to a single point.
    if (!(step > 0.0)) {
        double x = 0, y = 0, z = 0;
        curve->evaluatePt(t0, x, y, z);
        out->put(x, y, out->lastZ());
        return;
    }
    // Counted steps rather than an accumulated parameter, so that rounding cannot add or lose
    // the end point.
    const long n = static_cast<long>(std::floor((t1 - t0) / step + 1e-9));
    for (long i = 0; i <= n; ++i) {
        double x = 0, y = 0, z = 0;
        curve->evaluatePt(std::min(t0 + i * step, t1), x, y, z);
        // The curve's own z is dropped; the points carry on with the z that the target path had
        // last.
        out->put(x, y, out->lastZ());
    }
}

void SmPath::convertToOld(Path* out) const
{
    if (!out || m_curves.isEmpty())
        return;
    // The start is remembered to tell below whether the path comes back to it.
    double sx = 0, sy = 0;
    if (m_curves.first())
        m_curves.first()->startPt(sx, sy);
    for (const SmCurve* c : m_curves) {
        if (c)
            sampleInto(c, out);
    }
    // A path whose end lies within half a unit of its start on both axes gets its exact end point
    // added, so that the ring closes there rather than at the last sample. If endPt fails, nothing
    // is added.
    double ex = 0, ey = 0;
    if (m_curves.last() && m_curves.last()->endPt(ex, ey) && std::fabs(ex - sx) < 0.5 && std::fabs(ey - sy) < 0.5)
        out->put(ex, ey, out->lastZ());
}

void SmPath::offset(double distance, bool side, Path* out, bool corner, bool) const
{
    if (!out)
        return;
    // The curves are gathered into one chain and offset together, which lets the corner setting
    // act on the joints between them. Offsetting curve by curve would leave the joints out.
    SmCompositeCurve chain;
    for (const SmCurve* c : m_curves) {
        if (c)
            chain.addCurve(c->getCurve());
    }
    SmCompositeCurve result;
    // A count of zero or less skips the loop, and the target path stays as it was.
    const long long count = chain.offset(distance, side, corner, &result);
    for (long long i = 0; i < count; ++i) {
        // The curve obtained here belongs to this loop, which deletes it once its points have been
        // copied into the path.
        SmCurve* c = result.getCurve(static_cast<unsigned long>(i));
        if (!c)
            continue;
        sampleInto(c, out);
        delete c;
    }
}

QPixmap SmPath::toPixmap(int w, int h) const
{
    // The picture is made from a temporary raster path, so it shows the points of convertToOld and
    // does not depend on evaluate having been called.
    Path path(1);
    convertToOld(&path);
    return path.toPixmap(w, h);
}

QList<QPointF> SmPath::thinSamples(const QList<double>& samples, double unitsPerPixel)
{
    QList<QPointF> points;
    const qsizetype n = samples.size() / 3;
    if (n < 1)
        return points;
    // The gap is three quarters of a pixel, compared as a square to save the root. At 4 units per
    // pixel it is 3 units, squared 9: a step of (2, 2) gives 8 and is dropped, a step of (3, 0)
    // gives 9 and is kept.
    const double minGap = 0.75 * unitsPerPixel;
    const double minGap2 = minGap * minGap;
    QPointF last(samples[0], samples[1]);
    points.append(last);
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF p(samples[3 * i], samples[3 * i + 1]);
        const double dx = p.x() - last.x(), dy = p.y() - last.y();
        // The distance runs from the last point kept, not from the previous sample, so many tiny
        // steps add up until one is kept. The final sample is kept whatever its distance, so the
        // line reaches its end.
        if (i == n - 1 || dx * dx + dy * dy >= minGap2) {
            points.append(p);
            last = p;
        }
    }
    return points;
}

void SmPath::draw(CurveView* view) const
{
    if (!view || !view->makeCurrent())
        return;
    // Draws the stored samples, so evaluate must have run since the curves last changed. Without
    // samples nothing is drawn.
    const QList<QPointF> points = thinSamples(m_samples, view->unitsPerPixel());
    if (!points.isEmpty())
        view->drawLineStrip(points);
}

// ---- Hit tests and closest points ----

bool SmPath::isNear(int x, int y, int tolerance) const
{
    for (const SmCurve* c : m_curves) {
        if (c && c->isNear(x, y, tolerance))
            return true;
    }
    return false;
}

bool SmPath::isLoop() const
{
    // The ends are compared axis by axis with a tolerance of one unit. A path without curves
    // leaves the four values at zero and therefore counts as a loop.
    double sx = 0, sy = 0, ex = 0, ey = 0;
    if (!m_curves.isEmpty()) {
        if (m_curves.first())
            m_curves.first()->startPt(sx, sy);
        if (m_curves.last())
            m_curves.last()->endPt(ex, ey);
    }
    return std::fabs(sx - ex) < 1.0 && std::fabs(sy - ey) < 1.0;
}

// Picks the curve with the smallest distance; on a tie the earlier one stays, because the
// comparison is strict. If no curve answers, the result is false, curve is -1, dist is DBL_MAX and
// t is not written. The three pointers must not be null.
bool SmPath::closestCurve(int x, int y, long* curve, double* t, double* dist) const
{
    *curve = -1;
    *dist = DBL_MAX;
    for (qsizetype i = 0; i < m_curves.size(); ++i) {
        double pt = 0, d = 0;
        if (m_curves[i] && m_curves[i]->closestPoint(x, y, pt, d) && (*curve < 0 || d < *dist)) {
            *curve = static_cast<long>(i);
            *t = pt;
            *dist = d;
        }
    }
    return *curve >= 0;
}

QPoint SmPath::nearestPoint(int x, int y, long* curve, double* dist) const
{
    long k = -1;
    double t = 0, d = DBL_MAX;
    QPoint p(0, 0);
    if (closestCurve(x, y, &k, &t, &d)) {
        double px = 0, py = 0;
        m_curves[k]->evaluatePt(t, px, py);
        // The cast cuts towards zero: (3.9, -2.7) becomes (3, -2).
        p = QPoint(static_cast<int>(px), static_cast<int>(py));
    }
    // Without a hit the point returned is (0, 0), which is also a valid position. A caller that
    // needs to tell them apart must look at curve, then -1, or dist, then DBL_MAX.
    if (curve)
        *curve = k;
    if (dist)
        *dist = d;
    return p;
}

namespace {

// Finds the closest curve and turns the position on it into a distance along the whole path. With
// a first curve 10.6 long and a hit 4 along the second, the result is 14.6, cut to 14. The
// position is written only on success.
template <class Query, class Length>
bool closestAlong(const QList<SmCurve*>& curves, int* along, Query query, Length len)
{
    double cumulative = 0.0;
    double best = DBL_MAX;
    bool found = false;
    int bestAlong = 0;
    for (const SmCurve* c : curves) {
        if (!c)
            continue;
        double d = 0;
        int a = 0;
        if (query(c, d, a) && (!found || d < best)) {
            found = true;
            best = d;
            bestAlong = static_cast<int>(a + cumulative);
        }
        // Added after the query, so that cumulative is the length before the curve being asked.
        // Curves that gave no answer count too.
        cumulative += len(c);
    }
    if (found && along)
        *along = bestAlong;
    return found;
}

} // namespace

bool SmPath::closestPoint(int x, int y, int* along) const
{
    return closestAlong(
        m_curves, along,
        [x, y](const SmCurve* c, double& d, int& a) { return c->closestPoint(x, y, d, &a, nullptr, nullptr); },
        [](const SmCurve* c) { return c->length(); });
}

bool SmPath::preciseClosestPoint(int x, int y, int* along) const
{
    return closestAlong(
        m_curves, along,
        [x, y](const SmCurve* c, double& d, int& a) {
            return c->preciseClosestPoint(x, y, d, &a, nullptr, nullptr);
        },
        [](const SmCurve* c) { return c->preciseLength(); });
}

// ---- Intersections ----

void SmPath::clearIntersectionInfo()
{
    // The two lists run in parallel, entry for entry, and so must be emptied together.
    m_hitCurves.clear();
    m_hitParams.clear();
}

void SmPath::addIntersectionInfo(long curve, double t)
{
    if (!m_curves.isEmpty()) {
        // The path's own ends are where it starts and stops, not crossings.
        if ((m_curves.first() && t == m_curves.first()->startParam()) ||
            (m_curves.last() && t == m_curves.last()->endParam()))
            return;
    }
    // Finds the place that keeps the hits ordered by curve and then by parameter. With (0, 0.5)
    // and (2, 0.1) stored, a hit (1, 0.3) goes between them. An equal hit is put before the one
    // already there, so duplicates are kept.
    qsizetype at = 0;
    while (at < m_hitCurves.size() &&
           (m_hitCurves[at] < curve || (m_hitCurves[at] == curve && m_hitParams[at] < t)))
        ++at;
    m_hitCurves.insert(at, static_cast<int>(curve));
    m_hitParams.insert(at, t);
}

// Records the crossings on this path only; the parameters on the other path are thrown away. Hits
// add to those already stored, and the result covers both, so call clearIntersectionInfo first
// when only the new ones matter.
bool SmPath::intersect(SmPath* other)
{
    if (other) {
        for (qsizetype i = 0; i < m_curves.size(); ++i) {
            for (SmCurve* theirs : other->m_curves) {
                QList<double> mine, their;
                if (m_curves[i] && theirs && m_curves[i]->intersect(theirs, mine, their)) {
                    for (double t : mine)
                        addIntersectionInfo(static_cast<long>(i), t);
                }
            }
        }
    }
    return !m_hitCurves.isEmpty();
}

bool SmPath::intersect()
{
    for (qsizetype i = 0; i < m_curves.size(); ++i) {
        // Each pair is visited in both orders. Only the parameters on curve i are kept in a turn,
        // so curve j gets its own when the roles are swapped.
        for (qsizetype j = 0; j < m_curves.size(); ++j) {
            SmCurve* a = m_curves[i];
            if (!a || !m_curves[j])
                continue;
            QList<double> mine, theirs;
            const bool ok = i == j ? a->intersectSelf(mine) : a->intersect(m_curves[j], mine, theirs);
            if (ok) {
                for (double t : mine)
                    addIntersectionInfo(static_cast<long>(i), t);
            }
        }
    }
    return !m_hitCurves.isEmpty();
}

// Cuts out the stretch of the path around the picked position, between the stored hits on either
// side of it. What lies before goes to first, what lies after to second; either may be null. The
// hits must have been collected by intersect beforehand. False means that no curve was found and
// neither path was touched.
bool SmPath::splitPath(int x, int y, SmPath* first, SmPath* second) const
{
    if (m_curves.isEmpty())
        return false;
    long k = -1;
    double t = 0, d = 0;
    if (!closestCurve(x, y, &k, &t, &d))
        return false;
    bool haveLo = false, haveHi = false;
    double lo = 0, hi = 0;
    // Looks for the nearest hits on the picked curve at or below t and at or above it. Hits at
    // 0.2, 0.4 and 0.7 with t = 0.5 give lo = 0.4 and hi = 0.7. A hit exactly at t serves as both.
    for (qsizetype i = 0; i < m_hitCurves.size(); ++i) {
        if (m_hitCurves[i] != k)
            continue;
        const double p = m_hitParams[i];
        if (p <= t && (!haveLo || p > lo)) {
            lo = p;
            haveLo = true;
        }
        if (p >= t && (!haveHi || p < hi)) {
            hi = p;
            haveHi = true;
        }
    }
    const SmCurve* picked = m_curves[k];
    if (first) {
        for (long i = 0; i < k; ++i)
            first->addCurve(m_curves[i] ? new SmCurve(*m_curves[i]) : nullptr);
        // Without a hit below t the stretch to remove begins at the start of the picked curve, so
        // first ends with the curve before it.
        if (haveLo) {
            auto* before = new SmCurve(*picked);
            auto* rest = new SmCurve;
            // The copy goes to the path only if the split succeeds; otherwise it is deleted here.
            // The remainder is not wanted in either case.
            if (before->split(lo, rest))
                first->addCurve(before);
            else
                delete before;
            delete rest;
        }
    }
    if (second) {
        if (haveHi) {
            // Here the part beyond hi is the one wanted, so the copy being split can live on the
            // stack.
            SmCurve copy(*picked);
            auto* after = new SmCurve;
            if (copy.split(hi, after))
                second->addCurve(after);
            else
                delete after;
        }
        for (qsizetype i = k + 1; i < m_curves.size(); ++i)
            second->addCurve(m_curves[i] ? new SmCurve(*m_curves[i]) : nullptr);
    }
    return true;
}

// ---- Region map ----

void SmPath::map(unsigned short* cells, int x0, int y0, int width, int height) const
{
    // The flood below enters only cells that are 0, so a cell holding another value after the
    // walks acts as a wall.
    if (!cells || m_curves.isEmpty() || width <= 0 || height <= 0)
        return;
    SmMap mapper;
    std::vector<const nurbs::Spline*> splines;
    for (const SmCurve* c : m_curves)
        if (c && c->getCurve())
            splines.push_back(c->getCurve());
    if (splines.size() == 1) {
        mapper.mapCurve(splines.front(), cells, x0, y0, width, height);
    } else if (!splines.empty()) {
        // The walks of the curves are independent: bands of curves on
        // threads, each curve's cells kept apart and marked once all are walked.
        // The lengths come first, on this thread (the kernel may measure them).
        std::vector<double> lengths(splines.size());
        double total = 0;
        for (size_t k = 0; k < splines.size(); ++k) {
            lengths[k] = SmMap::walkLength(splines[k]);
            // A length that is negative or not finite counts as nothing in the cost estimate, but
            // is still passed unchanged to the walk.
            total += std::isfinite(lengths[k]) ? std::max(lengths[k], 0.0) : 0.0;
        }
        std::vector<std::vector<size_t>> marked(splines.size());
        // About a microsecond a cell of the walk: worth a thread from a few
        // hundred cells of outline on.
        const long long cost = static_cast<long long>(std::min(total, 1e9)) * 4096;
        // A thread writes just the lists of its own curves, so no lock is needed. The grid is
        // marked afterwards on one thread, where a cell shared by two curves is simply set to 1
        // twice.
        RowThreads::run(int(splines.size()), cost, [&](int first, int last) {
            for (int k = first; k < last; ++k)
                mapper.curveCells(splines[size_t(k)], lengths[size_t(k)], x0, y0, width, height,
                                  marked[size_t(k)]);
        });
        for (const std::vector<size_t>& list : marked)
            for (size_t k : list)
                cells[k] = 1;
    }
    const size_t w = size_t(width);
    unsigned short* const grid = cells;

    // Flood the outside (4-connected) from every border cell still 0, a run
    // of a row at a time: each popped seed is widened to its whole run of 0s,
    // which becomes 2, and the rows above and below get one seed per run of
    // 0s they hold along it.
    std::vector<std::pair<int, int>> stack;
    // Pushes one seed per run of 0s between from and to. The row 0 0 1 0 gets seeds at 0 and 3:
    // the inner loop stops on the 1, and the outer step passes it.
    auto seedRuns = [&](int j, int from, int to) {
        const unsigned short* row = grid + size_t(j) * w;
        for (int i = from; i <= to; ++i) {
            if (row[i] != 0)
                continue;
            stack.emplace_back(i, j);
            while (i <= to && row[i] == 0)
                ++i;
        }
    };
    seedRuns(0, 0, width - 1);
    seedRuns(height - 1, 0, width - 1);
    // The side columns are pushed without looking at their values; the test after the pop discards
    // those that are not 0.
    for (int j = 0; j < height; ++j) {
        stack.emplace_back(0, j);
        stack.emplace_back(width - 1, j);
    }
    while (!stack.empty()) {
        const auto [i, j] = stack.back();
        stack.pop_back();
        unsigned short* row = grid + size_t(j) * w;
        // Another seed may have filled this run since this one was pushed.
        if (row[i] != 0)
            continue;
        int left = i, right = i;
        while (left > 0 && row[left - 1] == 0)
            --left;
        while (right + 1 < width && row[right + 1] == 0)
            ++right;
        // Filled before the neighbouring rows are seeded, so that the flood cannot come back into
        // this run.
        std::fill(row + left, row + right + 1, static_cast<unsigned short>(2));
        // The range is exactly the run, without the diagonal cells beside it, so an outline whose
        // cells touch only at corners still holds the flood back.
        if (j > 0)
            seedRuns(j - 1, left, right);
        if (j + 1 < height)
            seedRuns(j + 1, left, right);
    }

    // Outline cells (1) are few: each pass finds them row by row and decides
    // every one from the values before the pass, then applies the changes.
    auto anyNeighbour = [&](int i, int j, unsigned short value) {
        // Checks the eight surrounding cells, fewer at the border of the grid, where the ranges
        // are clipped.
        const int i0 = std::max(i - 1, 0), i1 = std::min(i + 1, width - 1);
        const int j0 = std::max(j - 1, 0), j1 = std::min(j + 1, height - 1);
        for (int b = j0; b <= j1; ++b) {
            const unsigned short* row = grid + size_t(b) * w;
            for (int a = i0; a <= i1; ++a)
                if ((a != i || b != j) && row[a] == value)
                    return true;
        }
        return false;
    };
    // The search reads the whole grid: bands of rows on threads, each keeping
    // its own changes until every band has decided.
    std::vector<std::vector<size_t>> changed(static_cast<size_t>(height));
    // Turns the outline cells that have no neighbour of value needed into becomes.
    auto pass = [&](unsigned short needed, unsigned short becomes) {
        RowThreads::run(height, static_cast<long long>(width) * height, [&](int first, int last) {
            std::vector<size_t>& band = changed[size_t(first)];
            band.clear();
            for (int j = first; j < last; ++j) {
                const unsigned short* row = grid + size_t(j) * w;
                const unsigned short* at = row;
                const unsigned short* const end = row + width;
                while ((at = std::find(at, end, static_cast<unsigned short>(1))) != end) {
                    const int i = int(at - row);
                    if (!anyNeighbour(i, j, needed))
                        band.push_back(size_t(j) * w + size_t(i));
                    ++at;
                }
            }
        });
        for (std::vector<size_t>& band : changed) {
            for (size_t k : band)
                grid[k] = becomes;
            band.clear();
        }
    };
    // An outline cell enclosed by inside cells counts as inside; one with no
    // inside neighbour counts as outside.
    pass(2, 0);
    pass(0, 2);
}

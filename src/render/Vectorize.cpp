/*
 * Turns a relief's footprint into closed raster outlines and cleans them for use as paths. Both
 * entry points, one for a caller's height grid and one for carvings rendered alone on the board,
 * only trace; they hand the traced list to the same clean-up. That step unites the outlines,
 * optionally adds large holes and the islands in them, then takes spurs off each outline before
 * thinning it. The helpers return a new path or null for "keep what you have", so the clean-up
 * deletes the old path only when it gets a replacement.
 */
#include "render/Vectorize.h"
#include "render/BoardRenderer.h"
#include "render/SoloRelief.h"

#include "board/Board.h"
#include "geometry/DouglasPeucker.h"
#include "geometry/MooreTrace.h"
#include "geometry/Path.h"
#include "paths/ClipperUtils.h"
#include "patterns/Pattern.h"

#include <QRectF>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vectorize {

namespace {

// Unset, blank, unparsable and non-finite text give the fallback. Zero and negative numbers pass:
// the simplification tolerance has a floor later, and a hole minimum of 0 or less lets every box
// through.
double envInches(const char* name, double fallback)
{
    const QByteArray text = qgetenv(name).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

int roundedLength(const Path& path)
{
    return static_cast<int>(std::lround(path.length()));
}

// A raster path through the points; with `close`, back to the first point
// when the path is longer than 2 units and does not end there already.
Path* rebuild(const QList<QPointF>& points, bool close)
{
    // The caller owns the path. An empty list gives an empty path, and the length test below then
    // keeps last() and first() from being called on it.
    auto* path = new Path(1);
    for (const QPointF& p : points)
        path->put(p.x(), p.y(), 0);
    if (close && roundedLength(*path) > 2 && distance(points.last(), points.first()) > 1e-9)
        path->put(points.first().x(), points.first().y(), 0);
    path->end();
    return path;
}

// Spans corner points, not cells: corners from x = 10 to x = 20 give a width of 10. Without
// corners the box is null, with width and height 0.
QRectF cornerBox(const Path& path)
{
    const QList<QPointF> p = corners(path);
    if (p.isEmpty())
        return QRectF();
    double x0 = p[0].x(), x1 = x0, y0 = p[0].y(), y1 = y0;
    for (const QPointF& q : p) {
        x0 = std::min(x0, q.x());
        x1 = std::max(x1, q.x());
        y0 = std::min(y0, q.y());
        y1 = std::max(y1, q.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

} // namespace

Settings Settings::fromEnvironment()
{
    Settings s;
    s.minHoleInches = envInches("HB_OUTLINE_MIN_HOLE_IN", s.minHoleInches);
    s.simplifyInches = envInches("HB_OUTLINE_SIMPLIFY_IN", s.simplifyInches);
    s.traceDebug = qEnvironmentVariableIsSet("HB_OUTLINE_TRACE_DBG");
    return s;
}

QList<QPointF> corners(const Path& path)
{
    QList<QPointF> out;
    if (path.isEmpty())
        return out;
    const std::vector<Path::GridPoint> g = path.gridPoints();
    out.append(QPointF(g[0].x, g[0].y));
    // Whole steps are compared, not angles: (0,0), (1,0), (2,0), (2,1) gives (0,0), (2,0), (2,1),
    // since only at (2,0) does the step change, from (1,0) to (0,1). The two ends are added
    // outside the loop because they lack a neighbour on one side.
    for (size_t k = 1; k + 1 < g.size(); ++k) {
        const int ax = g[k].x - g[k - 1].x, ay = g[k].y - g[k - 1].y;
        const int bx = g[k + 1].x - g[k].x, by = g[k + 1].y - g[k].y;
        if (ax != bx || ay != by)
            out.append(QPointF(g[k].x, g[k].y));
    }
    if (g.size() > 1)
        out.append(QPointF(g.back().x, g.back().y));
    return out;
}

double signedArea(const Path& path)
{
    const QList<QPointF> p = corners(path);
    double sum = 0;
    // The square (0,0), (2,0), (2,2), (0,2) sums to 8 and gives +4; walked the other way it gives
    // -4. A path that repeats its first point at the end only adds a zero term.
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QPointF& a = p[i];
        const QPointF& b = p[(i + 1) % p.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2;
}

Path* removeSpurs(const Path& path, int* removed)
{
    QList<QPointF> p = corners(path);
    Path* result = nullptr;
    for (int pass = 0; pass < 8 && p.size() >= 5; ++pass) {
        // Measured before any corner goes: ends less than 1.5 units apart mark a closed outline,
        // which rebuild then closes again.
        const double gap = distance(p.first(), p.last());
        std::vector<bool> gone(static_cast<size_t>(p.size()), false);
        int count = 0;
        for (qsizetype i = 1; i < p.size() - 1;) {
            const QPointF a = p[i] - p[i - 1];
            const QPointF b = p[i + 1] - p[i];
            const double la = std::hypot(a.x(), a.y());
            const double lb = std::hypot(b.x(), b.y());
            // A cosine of -0.7 is a turn of about 134 degrees. The length test comes first because
            // the cosine divides by both legs.
            if (la > 1e-9 && lb > 1e-9 && (a.x() * b.x() + a.y() * b.y()) / (la * lb) <= -0.7 &&
                std::min(la, lb) <= 2.5) {
                gone[static_cast<size_t>(i)] = true;
                ++count;
                // The next corner's incoming leg starts at the point just marked, so it is not
                // judged now; the following pass sees it with its new neighbour. The first and
                // last corners are never candidates.
                i += 2;
            } else {
                i += 1;
            }
        }
        if (count == 0)
            break;
        QList<QPointF> rest;
        for (qsizetype i = 0; i < p.size(); ++i)
            if (!gone[static_cast<size_t>(i)])
                rest.append(p[i]);
        // Only the result of an earlier pass is freed here; the caller's path stays untouched.
        delete result;
        result = rebuild(rest, gap < 1.5);
        if (removed)
            *removed += count;
        p = corners(*result);
    }
    return result;
}

Path* simplify(const Path& path, double tolerance, int* dropped, bool traceDebug)
{
    if (roundedLength(path) < 4)
        return nullptr;
    const QList<QPointF> p = corners(path);
    if (p.size() < 4)
        return nullptr;
    std::vector<double> x, y;
    x.reserve(static_cast<size_t>(p.size()));
    y.reserve(static_cast<size_t>(p.size()));
    for (const QPointF& q : p) {
        x.push_back(q.x());
        y.push_back(q.y());
    }
    std::vector<uint8_t> keep;
    DouglasPeucker::reduceFromSegments(x.data(), y.data(), x.size(), tolerance, keep);
    QList<QPointF> kept;
    for (qsizetype i = 0; i < p.size(); ++i)
        if (keep[static_cast<size_t>(i)])
            kept.append(p[i]);
    if (traceDebug && p.size() > 200)
        qDebug("  trace path: %d points -> %d kept (tol %.2f u)", static_cast<int>(p.size()),
               static_cast<int>(kept.size()), tolerance);
    // Null leaves the caller with the outline it had, and the dropped count is raised only after
    // this test, so it covers replaced outlines alone.
    if (kept.size() < 3)
        return nullptr;
    if (dropped)
        *dropped += static_cast<int>(p.size() - kept.size());
    return rebuild(kept, distance(p.first(), p.last()) < 1.5);
}

PathList cleanOutlines(const PathList& traced, double unitsPerInch, bool holes, const Settings& settings)
{
    QList<Path*> raw;
    for (int i = 0; i < traced.count(); ++i)
        raw.append(traced.at(i));
    QList<Path*> cleaned = ClipperUtils::pathClean(raw, false);
    if (cleaned.isEmpty())
        return traced;

    if (holes) {
        // The minimum in units: at 200 units per inch, 0.1875 in is 37.5 units. Both sides must
        // reach it, so a hole of 40 x 30 is left out.
        const double m = unitsPerInch * settings.minHoleInches;
        const QList<Path*> second = ClipperUtils::pathClean(raw, true);
        QList<Path*> holePaths;
        QList<Path*> islands;
        QList<QRectF> holeBoxes;
        std::vector<double> areas;
        std::vector<QRectF> boxes;
        for (Path* p : second) {
            areas.push_back(signedArea(*p));
            boxes.push_back(cornerBox(*p));
        }
        auto bigEnough = [m](const QRectF& box) { return box.width() >= m && box.height() >= m; };
        for (size_t i = 0; i < areas.size(); ++i) {
            // In the second union a negative area marks a hole. All holes are collected before
            // islands are looked for, so the order of the list does not matter.
            if (areas[i] < 0 && bigEnough(boxes[i])) {
                holePaths.append(second[static_cast<qsizetype>(i)]);
                holeBoxes.append(boxes[i]);
            }
        }
        // Each path of the second union is either handed on or deleted here. A positive outline
        // outside the kept holes' boxes is deleted, as is one too small; containment is tested on
        // bounding boxes.
        for (size_t i = 0; i < areas.size(); ++i) {
            Path* p = second[static_cast<qsizetype>(i)];
            if (holePaths.contains(p))
                continue;
            const bool inHole = std::any_of(holeBoxes.begin(), holeBoxes.end(),
                                            [&](const QRectF& hole) { return hole.contains(boxes[i]); });
            if (areas[i] >= 0 && bigEnough(boxes[i]) && inHole)
                islands.append(p);
            else
                delete p;
        }
        cleaned += holePaths;
        cleaned += islands;
        qDebug("vectorize: added %d hole(s) and %d island(s) at least %.3f in", static_cast<int>(holePaths.size()),
               static_cast<int>(islands.size()), settings.minHoleInches);
    }

    // The floor of 2 units governs up to 400 units per inch at the default 0.005 in; at 1000 units
    // per inch the tolerance is 5 units.
    const double tolerance = std::max(settings.simplifyInches * unitsPerInch, 2.0);
    Removed removed;
    PathList result;
    for (Path* p : cleaned) {
        // Spurs go first, so that their tips are not there to be kept as distant points by the
        // simplification.
        if (Path* q = removeSpurs(*p, &removed.spurs)) {
            delete p;
            p = q;
        }
        if (Path* q = simplify(*p, tolerance, &removed.dropped, settings.traceDebug)) {
            delete p;
            p = q;
        }
        result.append(p);
    }
    if (removed.spurs > 0 || removed.dropped > 0)
        qDebug("vectorize: removed %d spur point(s) and dropped %d point(s) at %.2f units (%.4f in)", removed.spurs,
               removed.dropped, tolerance, unitsPerInch > 0 ? tolerance / unitsPerInch : 0.0);
    return result;
}

PathList traceRelief(const float* heights, int w, int h, int x0, int y0, double unitsPerInch, bool holes,
                     const Settings& settings)
{
    const PathList traced = mooreTrace(heights, w, h, 1, x0, y0, -1);
    return cleanOutlines(traced, unitsPerInch, holes, settings);
}

} // namespace Vectorize

PathList BoardRenderer::vectorize(Board* board, const QList<Carving*>& carvings, bool holes)
{
    if (!board || carvings.isEmpty() || !carvings.first())
        return PathList();
    const Vectorize::Settings settings = Vectorize::Settings::fromEnvironment();
    PathList traced;
    {
        // The block ends the solo rendering before the clean-up, which needs only the traced list
        // and the board's scale.
        SoloRelief solo(*board, carvings);
        if (!solo.rendered()) {
            qDebug("vectorize: the board cannot switch to full resolution -- nothing traced");
            return PathList();
        }
        QRect box = solo.bounds([](float z, quint16) { return z != 0; });
        // An empty relief still gets a box of one cell, so the pattern is never asked for a zero
        // size.
        if (box.isEmpty())
            box = QRect(0, 0, 1, 1);
        const Pattern relief(board->faceSource(), solo.face(), box.x(), box.y(), box.width(), box.height(), false);
        traced = relief.trace(1, box.x(), box.y());
        solo.close();
    }
    return Vectorize::cleanOutlines(traced, board->unitsPerInch(), holes, settings);
}

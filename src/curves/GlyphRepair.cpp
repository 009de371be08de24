// Repairs glyph outlines before they are carved.
#include "curves/GlyphRepair.h"

#include <QPainterPathStroker>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr double tiny = 1e-9;

struct RepairSegment {
    QPointF p1;
    QPointF p2;
    double minX, maxX, minY, maxY;
};

double cross(const QPointF& u, const QPointF& v)
{
    return u.x() * v.y() - u.y() * v.x();
}

// Sweeps the edges of all polygons from left to right and answers at the first pair that properly
// cross, whether they belong to one polygon or to two.
bool segmentsCross(const QList<QPolygonF>& polygons)
{
    std::vector<RepairSegment> segments;
    for (const QPolygonF& polygon : polygons) {
        for (qsizetype k = 1; k < polygon.size(); ++k) {
            const QPointF a = polygon[k - 1];
            const QPointF b = polygon[k];
            segments.push_back({a, b, std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()),
                                std::max(a.y(), b.y())});
        }
    }
    if (segments.size() <= 3)
        return false;
    std::vector<size_t> order(segments.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](size_t l, size_t r) { return segments[l].minX < segments[r].minX; });
    for (size_t i = 0; i < order.size(); ++i) {
        const RepairSegment& a = segments[order[i]];
        for (size_t j = i + 1; j < order.size(); ++j) {
            const RepairSegment& b = segments[order[j]];
            // The order is by minX, so once b starts right of a, every later edge does too; the
            // test below rules out just this pair.
            if (b.minX > a.maxX)
                break;
            if (a.minX > b.maxX || b.minY > a.maxY || a.minY > b.maxY)
                continue;
            const QPointF db = b.p2 - b.p1;
            const QPointF da = a.p2 - a.p1;
            // Signed sides of a's ends against b's line, then of b's ends against a's. For a from
            // (0, 0) to (2, 2) and b from (0, 2) to (2, 0) they are -4, 4 and 4, -4, a crossing.
            const double dB1 = cross(db, a.p1 - b.p1);
            const double dB2 = cross(db, a.p2 - b.p1);
            const double dA1 = cross(da, b.p1 - a.p1);
            const double dA2 = cross(da, b.p2 - a.p1);
            // Touching, collinear and end-to-end neighbours never count.
            if (std::abs(dB1) < tiny || std::abs(dB2) < tiny || std::abs(dA1) < tiny || std::abs(dA2) < tiny)
                continue;
            // Both lines must be straddled: with one alone, the other edge stops short of the
            // meeting point.
            if (((dB1 > 0) != (dB2 > 0)) && ((dA1 > 0) != (dA2 > 0)))
                return true;
        }
    }
    return false;
}

double polygonArea(const QList<QPointF>& points)
{
    const qsizetype m = points.size();
    double sum = 0;
    for (qsizetype i = 0; i < m; ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % m];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum) / 2;
}

} // namespace

// Orientation survives in the sign: (0, 0), (2, 0), (2, 1), (0, 1) gives 2 and the reverse order
// -2, which needsMerge uses to tell holes from overlaps.
double GlyphRepair::signedArea(const QPolygonF& polygon)
{
    const qsizetype m = polygon.size();
    double sum = 0;
    for (qsizetype i = 0; i < m; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % m];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2;
}

double GlyphRepair::glyphOutlineArea(const QPainterPath& path)
{
    double sum = 0;
    for (const QPolygonF& polygon : path.toSubpathPolygons(QTransform()))
        sum += signedArea(polygon);
    return std::abs(sum);
}

bool GlyphRepair::fillRulesDisagree(const QPainterPath& path)
{
    QPainterPath oddEven = path;
    oddEven.setFillRule(Qt::OddEvenFill);
    QPainterPath winding = path;
    winding.setFillRule(Qt::WindingFill);
    const double a = glyphOutlineArea(oddEven.simplified());
    const double b = glyphOutlineArea(winding.simplified());
    const double larger = std::max(a, b);
    // The difference is relative to the larger area, and the first test prevents a division by
    // zero. Areas 150 and 100 give 0.33 and disagree; 1000 and 999 give 0.001 and do not.
    return larger > tiny && std::abs(a - b) / larger > 0.002;
}

bool GlyphRepair::needsMerge(const QPainterPath& path)
{
    if (path.isEmpty())
        return false;
    const QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform());
    if (segmentsCross(polygons))
        return true;
    if (polygons.size() < 2)
        return false;
    QList<QRectF> boxes;
    QList<double> areas;
    for (const QPolygonF& polygon : polygons) {
        boxes.append(polygon.boundingRect());
        areas.append(signedArea(polygon));
    }
    for (qsizetype i = 0; i < polygons.size(); ++i) {
        for (qsizetype j = i + 1; j < polygons.size(); ++j) {
            if (!boxes[i].intersects(boxes[j]))
                continue;
            const bool nested = boxes[i].contains(boxes[j]) || boxes[j].contains(boxes[i]);
            const bool sameOrientation = (areas[i] > 0) == (areas[j] > 0);
            // A nested contour of the other orientation is a proper hole.
            if (nested && !sameOrientation)
                continue;
            // The comparison covers the whole path, so the first suspicious pair gives the answer
            // for the remaining pairs too.
            return fillRulesDisagree(path);
        }
    }
    return false;
}

void GlyphRepair::merge(QPainterPath& path)
{
    // Under the winding rule overlapping contours of one orientation stay filled where they
    // overlap. An empty result leaves the outline as it was, with only the fill rule changed.
    path.setFillRule(Qt::WindingFill);
    const QPainterPath merged = path.simplified();
    if (!merged.isEmpty())
        path = merged;
}

// Sets the mark of the point farthest from the chord if it lies beyond the tolerance, then treats
// both halves alike: the left by recursion, the right by moving first. Points left unmarked are
// the ones thicken drops.
void GlyphRepair::simplifyKeepMarks(const QList<QPointF>& points, int first, int last, QList<bool>& keep,
                                    double tolerance)
{
    while (last - first > 1) {
        const QPointF a = points[first];
        const QPointF chord = points[last] - a;
        const double length = std::hypot(chord.x(), chord.y());
        int best = -1;
        double bestDistance = tolerance;
        for (int k = first + 1; k < last; ++k) {
            const QPointF d = points[k] - a;
            // When both ends coincide there is no chord to measure from, so the distance to that
            // point is used.
            const double distance =
                length > 1e-12 ? std::abs(cross(chord, d)) / length : std::hypot(d.x(), d.y());
            if (distance > bestDistance) {
                bestDistance = distance;
                best = k;
            }
        }
        if (best < 0)
            return;
        keep[best] = true;
        simplifyKeepMarks(points, first, best, keep, tolerance);
        first = best;
    }
}

void GlyphRepair::thicken(QPainterPath& path, double width)
{
    path.setFillRule(Qt::WindingFill);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    // The pen is centred on the outline, so the shape grows by half the width on each side: a stem
    // 100 wide becomes 110 with width 10.
    const QPainterPath united = path.united(stroker.createStroke(path));
    if (united.isEmpty())
        return;
    QPainterPath thick;
    thick.setFillRule(Qt::WindingFill);
    // Contours smaller than a square with a side of a tenth of the width are dropped; for width 10
    // that is an area of 1.
    const double smallest = (width * 0.1) * (width * 0.1);
    for (const QPolygonF& polygon : united.toSubpathPolygons(QTransform())) {
        if (polygon.size() < 2)
            continue;
        QList<QPointF> points(polygon.begin(), polygon.end());
        if (points.first() == points.last())
            points.removeLast();
        if (points.size() < 3 || polygonArea(points) < smallest)
            continue;
        const int m = static_cast<int>(points.size());
        // A closed ring has no two ends for a chord, so it is split at the point farthest from
        // point 0 and each half is simplified on its own.
        int far = 1;
        double farthest = -1;
        for (int k = 1; k < m; ++k) {
            const QPointF d = points[k] - points[0];
            const double distance = std::hypot(d.x(), d.y());
            if (distance > farthest) {
                farthest = distance;
                far = k;
            }
        }
        QList<bool> keep(m, false);
        keep[0] = keep[far] = keep[m - 1] = true;
        simplifyKeepMarks(points, 0, far, keep, width * 0.01);
        simplifyKeepMarks(points, far, m - 1, keep, width * 0.01);
        QPolygonF simple;
        for (int k = 0; k < m; ++k) {
            if (keep[k])
                simple.append(points[k]);
        }
        if (simple.size() > 2) {
            thick.addPolygon(simple);
            thick.closeSubpath();
        }
    }
    // If every contour was dropped, the unsimplified union is kept rather than an empty glyph.
    path = thick.isEmpty() ? united : thick;
}

bool GlyphRepair::repair(QPainterPath& path, bool embolden, double width)
{
    bool merged = false;
    // Merging comes first so that the stroke follows the united outline and not the inner edges of
    // overlapping contours. The return value speaks of the merge alone, even if the glyph was
    // thickened.
    if (needsMerge(path)) {
        merge(path);
        merged = true;
    }
    if (embolden && !path.isEmpty() && width > 0)
        thicken(path, width);
    return merged;
}

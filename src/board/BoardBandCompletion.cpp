// Cut-out completion at the carve band of a tile board: a cut-out crossing a
// band edge is replaced by its part inside the band, each piece gets a full
// set of holding tabs, routing moves onto open rout carvings along the
// source's edges, and a tile left without cut-outs can be given support cuts.
#include "board/BandCutOuts.h"
#include "board/Board.h"

#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "geometry/Path.h"
#include "paths/ClipperUtils.h"
#include "paths/SmPath.h"
#include "paths/ops/Boolean.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using TykMath::Point2d;

namespace BandCutOuts {

int nearestSegmentIndex(const QList<NumberedSegment>& segments, const QPointF& p)
{
    int run = -1;
    double best = std::numeric_limits<double>::infinity();
    for (const NumberedSegment& s : segments) {
        const double dx = s.b.x() - s.a.x(), dy = s.b.y() - s.a.y();
        const double len2 = dx * dx + dy * dy;
        // Two equal samples in a row make a segment of no length: it stands
        // for its start point.
        double u = len2 > 0 ? ((p.x() - s.a.x()) * dx + (p.y() - s.a.y()) * dy) / len2 : 0.0;
        u = std::clamp(u, 0.0, 1.0);
        const double qx = s.a.x() + u * dx - p.x(), qy = s.a.y() + u * dy - p.y();
        const double d2 = qx * qx + qy * qy;
        if (d2 < best) {
            best = d2;
            run = s.run;
        }
    }
    return run;
}

namespace {

QList<QPointF> pathPoints(const Path& path)
{
    QList<QPointF> out;
    if (path.isEmpty())
        return out;
    const double s = path.scale() > 0 ? path.scale() : 1;
    const std::vector<Path::GridPoint> points = path.gridPoints();
    out.reserve(static_cast<qsizetype>(points.size()));
    for (const Path::GridPoint& g : points)
        out.append(QPointF(g.x / s, g.y / s));
    return out;
}

QList<QPointF> sampledPoints(SmPath* path)
{
    QList<QPointF> out;
    if (!path)
        return out;
    const long n = path->sampleCount();
    out.reserve(n);
    for (long i = 0; i < n; ++i) {
        double x = 0, y = 0;
        path->getPoint(i, x, y);
        out.append(QPointF(x, y));
    }
    return out;
}

} // namespace

QList<QPointF> outlinePolygon(Carving* carving)
{
    SmPath* path = carving ? carving->getSmPath() : nullptr;
    if (!path)
        return {};
    Path raster(1);
    path->convertToOld(&raster);
    return pathPoints(raster);
}

bool pointInPolygon(const QList<QPointF>& polygon, const QPointF& p)
{
    bool inside = false;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) &&
            p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

bool offsetLandsInside(Carving* carving, const QList<QPointF>& polygon, bool& inside)
{
    Cut* cut = carving ? carving->currentCut : nullptr;
    if (!cut || polygon.size() <= 2 || double(cut->inset) == 0)
        return false;
    SmPath* path = carving->getSmPath();
    if (!path)
        return false;
    const double inset = cut->inset;
    Path out(1);
    path->offset(std::fabs(inset), inset > 0, &out, true, false);
    const QList<QPointF> points = pathPoints(out);
    if (points.size() <= 2)
        return false;
    inside = pointInPolygon(polygon, points[points.size() / 2]);
    return true;
}

QList<Seam> findSeams(const QList<QPointF>& p, const Band& band, double t)
{
    QList<Seam> seams;
    for (const int edge : {band.low, band.high}) {
        QList<QPair<double, double>> spans;
        for (qsizetype i = 0; i + 1 < p.size(); ++i) {
            const QPointF& a = p[i];
            const QPointF& b = p[i + 1];
            if (std::fabs(a.y() - edge) <= t && std::fabs(b.y() - edge) <= t && a.x() != b.x())
                spans.append({std::min(a.x(), b.x()), std::max(a.x(), b.x())});
        }
        std::sort(spans.begin(), spans.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
        QList<Seam> merged;
        for (const auto& s : std::as_const(spans)) {
            if (!merged.isEmpty() && s.first <= merged.last().end + t)
                merged.last().end = std::max(merged.last().end, s.second);
            else
                merged.append(Seam{double(edge), s.first, s.second});
        }
        seams.append(merged);
    }
    return seams;
}

} // namespace BandCutOuts

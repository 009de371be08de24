// Centre-line tool paths of spline outlines, group by group: the Voronoi
// diagram of the outline points in doubled coordinates, the chains that lie
// inside the regions, and their V-bit paths.
#include "curves/CenterlinePointPath.h"

#include "bits/Bit.h"
#include "curves/PathTools.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VSplineBase.h"
#include "geometry/Rounding.h"
#include "geometry/VoronoiGenerator.h"

#include <QtDebug>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

using TykMath::Point2d;
using Voronoi::Segment;
using Voronoi::SegmentChain;

namespace {

const QString NoBitText = QStringLiteral("Can't centerline without Bit!");

// Sums the cross products of neighbouring points, the last joined to the first; abs() makes the
// direction of travel irrelevant. The square (0,0), (2,0), (2,2), (0,2) sums to 8 and gives 4.
double shoelaceArea(const QList<Point2d>& line)
{
    double sum = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const Point2d& a = line[i];
        const Point2d& b = line[(i + 1) % line.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::abs(sum) / 2;
}

// The outline edges filed by row, for the ray count of a point.
class RowIndex {
public:
    struct Edge {
        double x1, y1, x2, y2, midX;
    };

    RowIndex(const TykMath::Rect2di& area) : m_area(area), m_rows(size_t(std::max(0, area.height()))) {}

    // Files an edge once, under the row of its midpoint, however many rows it spans; inside()
    // widens its search to make up for that. Horizontal edges are left out because a horizontal
    // ray cannot cross them.
    void add(const Point2d& a, const Point2d& b)
    {
        if (a.y == b.y)
            return;
        const double midX = (a.x + b.x) / 2, midY = (a.y + b.y) / 2;
        const long row = long(std::floor(midY)) - m_area.y1;
        if (row < 0 || row >= long(m_rows.size()))
            return;
        // Keyed so that a row's edges run by their midpoint's x.
        m_rows[size_t(row)].emplace(midX * m_area.y2 + midY, Edge{a.x, a.y, b.x, b.y, midX});
        // Half the longest edge so far: no edge reaches further than this from its midpoint, in x
        // or in y.
        m_half = std::max(m_half, std::hypot(b.x - a.x, b.y - a.y) / 2);
    }

    // Odd crossings of the ray to the left: the point lies inside the outlines.
    bool inside(double px, double py) const
    {
        // Only edges with a midpoint within m_half of py can cross the ray. With py 10.4, m_half
        // 1.5 and the area starting at 0, rows 8 to 11 are searched.
        const long first = std::max(0L, long(std::floor(py - m_half)) - m_area.y1);
        const long last = std::min(long(m_rows.size()) - 1, long(std::floor(py + m_half)) - m_area.y1);
        int crossings = 0;
        for (long r = first; r <= last; ++r)
            for (const auto& [key, e] : m_rows[size_t(r)]) {
                // The key orders by x only to within a unit; the margin keeps
                // the early stop from missing an edge.
                if (e.midX > px + m_half + 1)
                    break;
                // The lower end is excluded and the upper one included, so a ray through a corner
                // counts once where the outline passes on, and twice or not at all at a peak or a
                // dip. It also rules out a zero divisor below.
                if ((e.y1 < py && py <= e.y2) || (e.y2 < py && py <= e.y1)) {
                    const double x = e.x1 + (py - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1);
                    if (x < px)
                        ++crossings;
                }
            }
        return crossings % 2 == 1;
    }

private:
    TykMath::Rect2di m_area;
    std::vector<std::multimap<double, Edge>> m_rows;
    double m_half = 0;
};

} // namespace

CenterlinePointPath::CenterlinePointPath(const SplineData* data, Bit* bit) : PointPath(data), m_bit(bit)
{
    initGroupCounts(data);
}

CenterlinePointPath::CenterlinePointPath(const Polylines& polylines, Bit* bit)
    : PointPath(polylines), m_bit(bit)
{
    if (!polylines.isEmpty())
        m_groupCounts.append(int(polylines.size()));
}

CenterlinePointPath::~CenterlinePointPath() = default;

// Counts the outlines between spacers; an item that does not start where the one before it ended
// opens a new outline. Two outlines, a spacer and one more give {2, 1}, and repeated spacers add
// no zeros. getPaths() uses these counts to split m_polylines in order, so both must hold the same
// outlines.
void CenterlinePointPath::initGroupCounts(const SplineData* data)
{
    m_groupCounts.clear();
    int count = 0;
    const VSplineBase* previous = nullptr;
    for (const VSplineBase* item : std::as_const(data->splines->items)) {
        if (item->type() == VSplineBase::Spacer) {
            if (count)
                m_groupCounts.append(count);
            count = 0;
            continue;
        }
        // Skipped without becoming previous, so a marker within an outline does not split it.
        if (item->type() == VSplineBase::Marker)
            continue;
        if (!previous || item->start != previous->end)
            ++count;
        previous = item;
    }
    if (count)
        m_groupCounts.append(count);
}

QList<Point2d> CenterlinePointPath::doubled(const QList<Point2d>& line, bool everyPoint)
{
    QList<Point2d> out;
    if (line.isEmpty())
        return out;
    Point2d last(2 * line.first().x, 2 * line.first().y);
    out.append(last);
    for (qsizetype i = 1; i < line.size(); ++i) {
        const Point2d q(2 * line[i].x, 2 * line[i].y);
        const double dx = q.x - last.x, dy = q.y - last.y;
        // Distance is measured from the last point kept, and the final point stays however close
        // it is. With everyPoint clear, x values 0, 1, 1.2, 3 double to 0, 2, 2.4, 6; 2.4 is
        // skipped and the result is 0, 1, 2, 4, 6.
        if (everyPoint || i == line.size() - 1 || dx * dx + dy * dy >= 1) {
            out.append(Point2d((last.x + q.x) / 2, (last.y + q.y) / 2));
            out.append(q);
            last = q;
        }
    }
    return out;
}

// A const test with side effects: it drops m_bit once the bit is gone and leaves the reason in
// m_error. An error already there is kept and not logged again; getPaths() clears it first, so
// each fresh run reports anew.
bool CenterlinePointPath::missingBit() const
{
    // A bit deleted from the library since this path was made is never
    // touched: only the list of live bits is asked.
    if (m_bit && !Bit::bits().contains(m_bit))
        m_bit = nullptr;
    if (m_bit)
        return false;
    // The caller learns it from lastError(): cutting with some other bit
    // than the one the user chose would carve the wrong grooves.
    if (m_error.isEmpty()) {
        m_error = NoBitText;
        qWarning("%s", qPrintable(NoBitText));
    }
    return true;
}

PathList CenterlinePointPath::getPaths(int scale, double unitsPerInch, bool, bool, bool) const
{
    if (!m_dirty && scale == m_scale)
        return m_centerlinePaths;
    m_centerlinePaths.clear();
    m_error.clear();
    m_scale = scale;
    // Cleared before the work, so a failed run is cached too: asking again at the same scale
    // returns the empty list, with m_error still set, until the path is marked dirty.
    m_dirty = false;
    if (missingBit())
        return m_centerlinePaths;

    // Declared outside the loop because genPaths() gets its address for every group, so what it
    // stores there carries over to the next one.
    TykMath::Point3d position(-100, -100, -100);
    int group = 0;
    int inGroup = 0;
    Polylines lines;
    for (const QList<Point2d>& line : m_polylines) {
        const QList<Point2d> d = doubled(line, m_vectorGroup);
        // Drops outlines too small to enclose anything useful. Doubling multiplies areas by four,
        // so the limit of 2 is half a square unit before doubling. Vector groups keep every line,
        // as theirs need not enclose an area.
        if (m_vectorGroup || (d.size() >= 3 && shoelaceArea(d) >= 2))
            lines.append(d);
        // Dropped outlines count as well, since m_groupCounts includes them; otherwise later
        // groups would take in the wrong polylines.
        ++inGroup;
        // Lines pile up until the group is full: with counts {2, 1}, chains are made after the
        // second and the third polyline.
        if (group >= m_groupCounts.size() || inGroup < m_groupCounts[group])
            continue;
        QList<SegmentChain*> chains = genCenterlines(lines);
        QString error;
        PathList paths =
            PathTools::genPaths(chains, scale, m_bit, unitsPerInch, &position, m_depthLimit, &error);
        // Freed before the error check, so the early return does not leak them.
        qDeleteAll(chains);
        if (!error.isEmpty()) {
            // A groove at a made-up depth is worse than none: the whole
            // outline fails and says why.
            qWarning("Centre line: %s", qPrintable(error));
            m_error = error;
            m_centerlinePaths.clear();
            return m_centerlinePaths;
        }
        m_centerlinePaths.absorb(paths);
        lines.clear();
        ++group;
        inGroup = 0;
    }
    return m_centerlinePaths;
}

// Builds the Voronoi diagram of all outline points, then keeps or drops each chain whole. The mask
// judges points first, and the ray count settles those it left open.
QList<SegmentChain*> CenterlinePointPath::genCenterlines(const Polylines& polylines) const
{
    if (missingBit())
        return {};
    const TykMath::Rect2di area(TykMath::Rect2di(boundingBox(polylines).padded(1), 0), 2);
    const int w = area.width();
    const int h = area.height();
    std::unique_ptr<unsigned int[]> mask(genMask(polylines, area, !m_vectorGroup));

    QList<Point2d> sites;
    RowIndex rows(area);
    for (const QList<Point2d>& line : polylines) {
        const qsizetype first = sites.size();
        for (const Point2d& p : line)
            sites.append(Point2d(std::trunc(10 * p.x + 5) / 10, std::trunc(10 * p.y + 5) / 10));
        if (m_vectorGroup)
            continue;
        const qsizetype n = sites.size() - first;
        // Edges join the rounded sites, not the raw points, so the ray count and the diagram see
        // the same outline; the modulo closes each ring.
        for (qsizetype i = 0; i < n; ++i)
            rows.add(sites[first + i], sites[first + (i + 1) % n]);
    }

    // 0 untested, 1 inside, -1 outside by the mask.
    const auto byMask = [&](double x, double y, double r) {
        // Written as a negation so that a NaN radius stays untested too.
        if (!mask || !(r > 2))
            return 0;
        const int cx = TykMath::roundHalfAway(x - area.x1);
        const int cy = TykMath::roundHalfAway(y - area.y1);
        if (cx < 0 || cx >= w || cy < 0 || cy >= h)
            return 0;
        return mask[size_t(cy) * size_t(w) + size_t(cx)] == 3 ? 1 : -1;
    };

    Voronoi::VoronoiGenerator generator(sites);
    QList<SegmentChain*> raw = generator.generate(0.8, false);
    QList<SegmentChain*> result;
    for (const SegmentChain* chain : std::as_const(raw)) {
        bool keep = true;
        bool anyInside = false;
        std::vector<Point2d> tests;
        for (const Segment& s : chain->segments) {
            for (const auto& [x, y, r] :
                 {std::tuple(s.startX, s.startY, s.startZ), std::tuple(s.endX, s.endY, s.endZ)}) {
                const int judged = byMask(x, y, r);
                if (judged < 0) {
                    keep = false;
                    // Leaves only the loop over the two ends; the check after it stops the chain's
                    // other segments.
                    break;
                }
                anyInside = anyInside || judged > 0;
                // Put off until the mask has passed the whole chain, which spares rejected chains
                // the ray count. Points with r of 0.1 or less that the mask left open are not
                // tested at all.
                if (judged == 0 && r > 0.1)
                    tests.emplace_back(x, y);
            }
            if (!keep)
                break;
        }
        // A chain with only untested points has no proof of lying inside and is dropped here,
        // whereas outside vector groups such a chain stays unless the ray count rejects it.
        if (keep && m_vectorGroup)
            keep = anyInside;
        // Vector groups must skip this: they filed no edges in rows, so inside() would reject
        // every point.
        if (keep && !m_vectorGroup)
            for (const Point2d& p : tests)
                if (!rows.inside(p.x, p.y)) {
                    keep = false;
                    break;
                }
        if (!keep)
            continue;
        auto* halved = new SegmentChain();
        halved->flag = chain->flag;
        // Copied by value, so halving leaves the generator's chain as it was.
        for (Segment s : chain->segments) {
            // Undoes the doubling, Z included: 6 becomes 3.
            for (double* v : {&s.startX, &s.startY, &s.startZ, &s.endX, &s.endY, &s.endZ, &s.leftX, &s.leftY,
                              &s.rightX, &s.rightY})
                *v /= 2;
            halved->addSegment(s);
        }
        result.append(halved);
    }
    qDeleteAll(raw);
    return result;
}

/*
 * Works out centre, radius and angle range of an arc given by two points and a bulge, and measures
 * how far a point lies from a segment or an arc. The functions keep no state.
 */
#include "dxf/DXFGeometry.h"

#include <algorithm>
#include <cmath>

void DXFGeometry::_findArcCenter(const DoublePoint& p1, double b, const DoublePoint& p2, DoublePoint* centre)
{
    // The centre lies on the chord's perpendicular bisector, (1 - b^2) / (4 b) chords from the
    // midpoint; solved along the larger of |dx| and |dy| to keep the division well conditioned.
    centre->x = 0.0;
    centre->y = 0.0;
    // The bulge must not be 0 and the points must differ, as both end up in a divisor. Example:
    // (0,0) to (2,0) with bulge 0.5 gives l2 = 4, s = 2, yc = 0.375 * 2 = 0.75 and x = 1, so the
    // radius is 1.25.
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    const double dx = x2 - x1, dy = y2 - y1;
    const double l2 = dx * dx + dy * dy;
    const double s = ((x1 + x2) * dx + (y1 + y2) * dy) / 2.0;
    if (std::fabs(dx) > std::fabs(dy)) {
        const double yc = ((y1 * x2 - y2 * x1) / l2 + (1.0 - b * b) / (4.0 * b)) * dx + dy * s / l2;
        centre->y = yc;
        centre->x = (s - dy * yc) / dx;
    } else {
        const double xc = ((y2 * x1 - y1 * x2) / l2 + (b * b - 1.0) / (4.0 * b)) * dy + dx * s / l2;
        centre->x = xc;
        centre->y = (s - dx * xc) / dy;
    }
}

void DXFGeometry::calculateCircularArcData(const DoublePoint& p1, double bulge, const DoublePoint& p2,
                                           DoublePoint* centre, double* z, double* radius, DXFArcRange* range)
{
    *z = 0.0;
    _findArcCenter(p1, bulge, p2, centre);
    const double a1 = std::atan2(p1.y - centre->y, p1.x - centre->x);
    const double a2 = std::atan2(p2.y - centre->y, p2.x - centre->x);
    if (bulge >= 0)
        range->set(a1, a2, true);
    else
        range->set(a2, a1, true);
    *radius = std::hypot(p1.x - centre->x, p1.y - centre->y);
}

double DXFGeometry::distanceToLine(const DoublePoint& a, const DoublePoint& b, const DoublePoint& p)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The foot of the perpendicular as a fraction of the segment; below 0 or above 1 the nearer
    // end counts instead. Equal ends give 0/0, and the result is then not a number.
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    DoublePoint nearest = t < 0 ? a : t > 1 ? b : DoublePoint(a.x + t * dx, a.y + t * dy);
    return std::hypot(p.x - nearest.x, p.y - nearest.y);
}

double DXFGeometry::distanceToArc(const DoublePoint& c, double radius, const DXFArcRange& range,
                                  const DoublePoint& p)
{
    // At the centre the direction means nothing, and each point of the arc is one radius away.
    if (std::fabs(p.x - c.x) < 1e-6 && std::fabs(p.y - c.y) < 1e-6)
        return radius;
    const double theta = std::atan2(p.y - c.y, p.x - c.x);
    if (range.contains(theta, true))
        return std::hypot(p.x - (c.x + radius * std::cos(theta)), p.y - (c.y + radius * std::sin(theta)));
    // Outside the arc's sweep the nearest point is one of its two ends.
    const DoublePoint s = range.startPoint(radius, c), e = range.endPoint(radius, c);
    return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - e.x, p.y - e.y));
}

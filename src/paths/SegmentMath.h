// Small vector helpers on points of outline geometry: dot and cross products, lengths, unit
// vectors (zero for a vector of length 1e-12 or less), angles reduced into [0, 2 pi) and the
// distance from a point to a segment by clamped projection.
#pragma once

#include <QPointF>

#include <cmath>

namespace SegmentMath {

inline double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

inline double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

inline double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

inline QPointF unit(const QPointF& v)
{
    const double l = length(v);
    return l > 1e-12 ? v / l : QPointF();
}

// The unit vector a quarter turn anticlockwise of v.
inline QPointF leftNormal(const QPointF& v)
{
    return unit(QPointF(-v.y(), v.x()));
}

inline double angleOf(const QPointF& v)
{
    return std::atan2(v.y(), v.x());
}

inline double reduceAngle(double a)
{
    a = std::fmod(a, 2 * M_PI);
    return a < 0 ? a + 2 * M_PI : a;
}

// A segment of squared length 1e-12 or less counts as its first point.
inline double distanceToSegment(const QPointF& q, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double l2 = dot(ab, ab);
    if (l2 <= 1e-12)
        return length(q - a);
    double t = dot(q - a, ab) / l2;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return length(q - (a + ab * t));
}

} // namespace SegmentMath

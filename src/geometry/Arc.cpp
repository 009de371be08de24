/*
 * Works out an arc's end tangents, swept angle and angular membership from its three points and
 * direction, with angles reduced to one turn.
 */
#include "geometry/Arc.h"

#include <cmath>
#include <numbers>

namespace TykMath {

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
// Slack for points computed on an arc's end: rounding must not push them off.
constexpr double AngleSlack = 1e-12;

double wrap(double a)
{
    // fmod keeps the sign of its operand, so -π/2 needs the added turn to become 3π/2.
    a = std::fmod(a, TwoPi);
    if (a < 0)
        a += TwoPi;
    return a;
}

double angleOf(const Point2d& c, const Point2d& p)
{
    return std::atan2(p.y - c.y, p.x - c.x);
}

} // namespace

Tangent Arc::getStartTangent() const
{
    // Both tangents point out of the arc: counterclockwise from (1, 0) about the origin, this one
    // is (0, -1), against the travel.
    const Vector2d r = start - center;
    const Vector2d p(r.y, -r.x);
    return {start, clockwise ? -p : p};
}

Tangent Arc::getEndTangent() const
{
    const Vector2d r = end - center;
    const Vector2d p(r.y, -r.x);
    return {end, clockwise ? p : -p};
}

double Arc::sweep() const
{
    const double s = angleOf(center, start), e = angleOf(center, end);
    return clockwise ? wrap(s - e) : wrap(e - s);
}

bool Arc::containsAngleOf(const Point2d& p) const
{
    const double s = angleOf(center, start);
    const double a = angleOf(center, p);
    double rel = clockwise ? wrap(s - a) : wrap(a - s);
    // A point rounded to just before the start comes out near a full turn and must count as the
    // start.
    if (rel > TwoPi - AngleSlack)
        rel = 0;
    return rel <= sweep() + AngleSlack;
}

} // namespace TykMath

/*
 * Keeps an arc's sweep in one canonical form, so that code reading it needs to look at most one
 * turn beyond the start. The methods that change the range store raw radians and then call
 * normalize(), which restores that form. Degrees are converted on the way in and are not kept.
 * contains() and the end points work straight from the stored pair and depend on it.
 */
#include "dxf/DXFArcRange.h"

#include <cmath>

namespace {
constexpr double kTwoPi = 2.0 * M_PI;
constexpr double kFourPi = 4.0 * M_PI;

double toRadians(double a, bool inRadians)
{
    return inRadians ? a : a * M_PI / 180.0;
}
} // namespace

void DXFArcRange::set(double start, double end, bool inRadians)
{
    // Both ends are converted before the single normalize(), which shifts them together: -90 and
    // 270 degrees become 270 and 630, still a full turn.
    _start = toRadians(start, inRadians);
    _end = toRadians(end, inRadians);
    normalize();
}

void DXFArcRange::setStart(double start, bool inRadians)
{
    _start = toRadians(start, inRadians);
    normalize();
}

void DXFArcRange::setEnd(double end, bool inRadians)
{
    _end = toRadians(end, inRadians);
    normalize();
}

void DXFArcRange::normalize()
{
    // fmod bounds both values first, so the loops below run at most twice; a value that is not
    // finite stays NaN and ends them at once (validation reports it).
    double s = std::fmod(_start, kTwoPi);
    double e = _end;
    if (s < 0) {
        s += kTwoPi;
        e += kTwoPi;
    }
    e = std::fmod(e, kFourPi);
    // An end below the start is the same angle one turn later: 350 and 10 degrees become 350 and
    // 370.
    while (e < s)
        e += kTwoPi;
    // The strict comparison leaves an exact full turn alone; 0 to 360 degrees does not collapse to
    // an empty range.
    if (e > s + kTwoPi)
        e -= kTwoPi;
    _start = s;
    _end = e;
}

void DXFArcRange::rotate(double angle)
{
    _start += angle;
    _end += angle;
    normalize();
}

void DXFArcRange::flip(DoublePoint::Axis axis)
{
    double sx = std::cos(_start), sy = std::sin(_start);
    double ex = std::cos(_end), ey = std::sin(_end);
    if (axis == DoublePoint::X) {
        sx = -sx;
        ex = -ex;
    } else {
        sy = -sy;
        ey = -ey;
    }
    const auto angle = [](double x, double y) { return x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x); };
    // Mirroring reverses the sense of rotation, so the image of the old end begins the new range:
    // 0 to 90 degrees across the y axis becomes 90 to 180.
    const double newStart = angle(ex, ey);
    const double newEnd = angle(sx, sy);
    // Read before _start and _end are overwritten; atan2 gives both ends of a full turn the same
    // angle, so the turn has to be put back by hand.
    const bool full = range() >= kTwoPi;
    _start = newStart;
    _end = full ? newStart + kTwoPi : newEnd;
    normalize();
}

bool DXFArcRange::contains(double angle, bool inRadians) const
{
    double b = std::fmod(toRadians(angle, inRadians), kFourPi);
    while (b < 0)
        b += kTwoPi;
    // The second test serves ranges that pass 2 pi: in 350 to 370 degrees, 5 fails as 5 but
    // matches as 365.
    return (_start <= b && b <= _end) || (_start <= b + kTwoPi && b + kTwoPi <= _end);
}

DoublePoint DXFArcRange::startPoint(double radius, const DoublePoint& centre) const
{
    return DoublePoint(centre.x + radius * std::cos(_start), centre.y + radius * std::sin(_start));
}

DoublePoint DXFArcRange::endPoint(double radius, const DoublePoint& centre) const
{
    return DoublePoint(centre.x + radius * std::cos(_end), centre.y + radius * std::sin(_end));
}

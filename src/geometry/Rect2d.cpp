/*
 * Corner arithmetic for rectangles, with the compound operators built on the plain ones for
 * intersection and union. Keeping x1 <= x2 and y1 <= y2 is up to the caller: a rectangle with
 * reversed corners contains no point.
 */
#include "geometry/Rect2d.h"

#include "geometry/Fatal.h"
#include "geometry/Rect2di.h"
#include "geometry/Rounding.h"

#include <QRect>

#include <algorithm>

namespace TykMath {

// A negative margin shrinks, and may cross the corners: width 4 with margin -3 ends at width -2.
Rect2d::Rect2d(const Rect2d& r, double margin)
    : x1(r.x1 - margin), y1(r.y1 - margin), x2(r.x2 + margin), y2(r.y2 + margin)
{}

Rect2d::Rect2d(const Rect2di& r) : x1(r.x1), y1(r.y1), x2(r.x2), y2(r.y2) {}

// QRect::right() is left + width - 1, so a QRect of width 10 at 0 gives x2 = 9 and a width() of 9.
Rect2d::Rect2d(const QRect& r) : x1(r.left()), y1(r.top()), x2(r.right()), y2(r.bottom()) {}

void Rect2d::setCoords(double ax1, double ay1, double ax2, double ay2)
{
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
}

QRect Rect2d::qRect() const
{
    // The width is rounded by itself: 0.4 to 1.6 gives left 0 and width 1, although the corners
    // would round to 0 and 2.
    return QRect(roundHalfAway(x1), roundHalfAway(y1), roundHalfAway(x2 - x1), roundHalfAway(y2 - y1));
}

bool Rect2d::intersects(const Rect2d& r) const
{
    return x2 >= r.x1 && y2 >= r.y1 && r.x2 >= x1 && r.y2 >= y1;
}

Rect2d Rect2d::operator&(const Rect2d& r) const
{
    // Without this test, ranges such as [0, 1] and [3, 4] would yield reversed corners, x1 = 3 and
    // x2 = 1.
    if (!intersects(r))
        return Rect2d();
    Rect2d out;
    out.setCoords(std::max(x1, r.x1), std::max(y1, r.y1), std::min(x2, r.x2), std::min(y2, r.y2));
    return out;
}

Rect2d& Rect2d::operator&=(const Rect2d& r)
{
    *this = *this & r;
    return *this;
}

Rect2d Rect2d::operator|(const Rect2d& r) const
{
    Rect2d out;
    // A default Rect2d is no neutral start for a union: joined with (5, 5)-(6, 6) it spans (0,
    // 0)-(6, 6).
    out.setCoords(std::min(x1, r.x1), std::min(y1, r.y1), std::max(x2, r.x2), std::max(y2, r.y2));
    return out;
}

Rect2d& Rect2d::operator|=(const Rect2d& r)
{
    *this = *this | r;
    return *this;
}

Rect2d Rect2d::operator|(const Point2d& p) const
{
    Rect2d out;
    out.setCoords(std::min(x1, p.x), std::min(y1, p.y), std::max(x2, p.x), std::max(y2, p.y));
    return out;
}

Rect2d& Rect2d::operator|=(const Point2d& p)
{
    *this = *this | p;
    return *this;
}

// Scales about the origin, so the position moves too; a negative factor reverses the corners.
Rect2d& Rect2d::operator*=(double s)
{
    x1 *= s;
    y1 *= s;
    x2 *= s;
    y2 *= s;
    return *this;
}

Rect2d& Rect2d::operator/=(double s)
{
    if (s == 0.0)
        tykFatal("Rect2d::operator /=(): division by zero!");
    x1 /= s;
    y1 /= s;
    x2 /= s;
    y2 /= s;
    return *this;
}

bool Rect2d::operator==(const Rect2d& r) const
{
    return x1 == r.x1 && y1 == r.y1 && x2 == r.x2 && y2 == r.y2;
}

bool Rect2d::contains(const Point2d& p) const
{
    return x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2;
}

bool Rect2d::contains(const Rect2d& r) const
{
    return r.x1 >= x1 && r.x2 <= x2 && r.y1 >= y1 && r.y2 <= y2;
}

bool Rect2d::fuzzyContains(const Point2d& p, double tol) const
{
    // With tol = 0 a point on the edge fails here, though contains() accepts it.
    return x1 - tol < p.x && p.x < x2 + tol && y1 - tol < p.y && p.y < y2 + tol;
}

bool Rect2d::fuzzyContains(const Rect2d& r, double tol) const
{
    // Two opposite corners carry all four coordinates, so the other two need no test.
    return fuzzyContains(r.topLeft(), tol) && fuzzyContains(r.bottomRight(), tol);
}

void Rect2d::translate(double dx, double dy)
{
    x1 += dx;
    y1 += dy;
    x2 += dx;
    y2 += dy;
}

Rect2d Rect2d::translated(const Point2d& d) const
{
    Rect2d out = *this;
    out.translate(d);
    return out;
}

Rect2d Rect2d::translated(const Vector2d& d) const
{
    Rect2d out = *this;
    out.translate(d);
    return out;
}

Rect2d Rect2d::centered(const Point2d& c) const
{
    const double w = width();
    const double h = height();
    // This constructor takes a width and height, not a second corner; the size is kept and only
    // the position changes.
    return Rect2d(c.x - 0.5 * w, c.y - 0.5 * h, w, h);
}

} // namespace TykMath

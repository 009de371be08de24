/*
 * Does integer box arithmetic on two corners, with no step that puts the corners in order. The
 * intersection and containment tests count the right and bottom edges as inside, while width() and
 * isEmpty() treat them as exclusive. The &= and |= forms build a new box through their plain
 * counterparts and assign it over this one. absCenter() and centered() round odd extents alike, so
 * a box centred on a whole-number point reports that point back.
 */
#include "geometry/Rect2di.h"

#include "geometry/Fatal.h"
#include "geometry/Rect2d.h"

#include <algorithm>
#include <cmath>

namespace TykMath {

namespace {

int halfUp(int extent)
{
    return extent % 2 != 0 ? extent / 2 + 1 : extent / 2;
}

} // namespace

Rect2di::Rect2di(const Rect2di& r, int margin)
    : x1(r.x1 - margin), y1(r.y1 - margin), x2(r.x2 + margin), y2(r.y2 + margin)
{
}

// Low edges go down and high edges go up before the margin is applied, so with margin 0 no part of
// r is cut off: 0.2 to 3.1 becomes 0 to 4, or -1 to 5 with margin 1.
Rect2di::Rect2di(const Rect2d& r, int margin)
    : x1(static_cast<int>(std::floor(r.x1)) - margin),
      y1(static_cast<int>(std::floor(r.y1)) - margin),
      x2(static_cast<int>(std::ceil(r.x2)) + margin),
      y2(static_cast<int>(std::ceil(r.y2)) + margin)
{
}

Rect2di::Rect2di(const QRect& r) : x1(r.left()), y1(r.top()), x2(r.right()), y2(r.bottom()) {}

void Rect2di::setCoords(int ax1, int ay1, int ax2, int ay2)
{
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
}

bool Rect2di::intersects(const Rect2di& r) const
{
    // Touching counts, so a box ending at x = 10 meets one starting there, and operator& then
    // returns a zero-width box at that edge instead of the default one.
    return x2 >= r.x1 && y2 >= r.y1 && r.x2 >= x1 && r.y2 >= y1;
}

Rect2di Rect2di::operator&(const Rect2di& r) const
{
    if (!intersects(r))
        return Rect2di();
    Rect2di out;
    out.setCoords(std::max(x1, r.x1), std::max(y1, r.y1), std::min(x2, r.x2), std::min(y2, r.y2));
    return out;
}

Rect2di& Rect2di::operator&=(const Rect2di& r)
{
    *this = *this & r;
    return *this;
}

Rect2di Rect2di::operator|(const Rect2di& r) const
{
    // Only this side is tested; an empty r still contributes its corners.
    if (isEmpty())
        return r;
    Rect2di out;
    out.setCoords(std::min(x1, r.x1), std::min(y1, r.y1), std::max(x2, r.x2), std::max(y2, r.y2));
    return out;
}

Rect2di& Rect2di::operator|=(const Rect2di& r)
{
    *this = *this | r;
    return *this;
}

Rect2di Rect2di::operator|(const QPoint& p) const
{
    Rect2di out;
    out.setCoords(std::min(x1, p.x()), std::min(y1, p.y()), std::max(x2, p.x()), std::max(y2, p.y()));
    return out;
}

Rect2di& Rect2di::operator|=(const QPoint& p)
{
    *this = *this | p;
    return *this;
}

Rect2di& Rect2di::operator*=(int n)
{
    x1 *= n;
    y1 *= n;
    x2 *= n;
    y2 *= n;
    return *this;
}

Rect2di& Rect2di::operator/=(int n)
{
    if (n == 0)
        tykFatal("Rect2di::operator /=(): division by zero!");
    x1 /= n;
    y1 /= n;
    x2 /= n;
    y2 /= n;
    return *this;
}

bool Rect2di::operator==(const Rect2di& r) const
{
    return x1 == r.x1 && y1 == r.y1 && x2 == r.x2 && y2 == r.y2;
}

bool Rect2di::contains(const QPoint& p) const
{
    return x1 <= p.x() && p.x() <= x2 && y1 <= p.y() && p.y() <= y2;
}

bool Rect2di::contains(const Rect2di& r) const
{
    return r.x1 >= x1 && r.x2 <= x2 && r.y1 >= y1 && r.y2 <= y2;
}

void Rect2di::translate(int dx, int dy)
{
    x1 += dx;
    y1 += dy;
    x2 += dx;
    y2 += dy;
}

void Rect2di::translate(const Point2d& d)
{
    x1 = static_cast<int>(x1 + d.x);
    y1 = static_cast<int>(y1 + d.y);
    x2 = static_cast<int>(x2 + d.x);
    y2 = static_cast<int>(y2 + d.y);
}

Rect2di Rect2di::translated(int dx, int dy) const
{
    Rect2di out = *this;
    out.translate(dx, dy);
    return out;
}

Point2d Rect2di::relCenter() const
{
    return Point2d(halfUp(width()), halfUp(height()));
}

Point2d Rect2di::absCenter() const
{
    const Point2d rel = relCenter();
    return Point2d(rel.x + x1, rel.y + y1);
}

Rect2di Rect2di::centered(const Point2d& c) const
{
    const int w = width();
    const int h = height();
    Rect2di out;
    // A width of 5 and c.x of 10 give 10 - 2 - 1 = 7, and absCenter() then returns 7 + 3 = 10. x2
    // is derived from the truncated x1, so the size is kept.
    out.x1 = static_cast<int>(c.x - w / 2 - (w % 2 != 0 ? 1 : 0));
    out.y1 = static_cast<int>(c.y - h / 2 - (h % 2 != 0 ? 1 : 0));
    out.x2 = out.x1 + w;
    out.y2 = out.y1 + h;
    return out;
}

} // namespace TykMath

// An axis-aligned rectangle of ints, used for pixel boxes. x2 and y2 are the
// exclusive edges in the library's own arithmetic (width is x2 - x1).
#pragma once

#include "geometry/Point2d.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace TykMath {

class Rect2d;

class Rect2di {
public:
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    Rect2di() = default;
    Rect2di(int x, int y, int w, int h) : x1(x), y1(y), x2(x + w), y2(y + h) {}
    Rect2di(const QPoint& a, const QPoint& b) : x1(a.x()), y1(a.y()), x2(b.x()), y2(b.y()) {}
    Rect2di(const Rect2di& r, int margin);
    explicit Rect2di(const QSize& s) : x2(s.width()), y2(s.height()) {}
    // The smallest integer rectangle holding r, optionally grown by a margin.
    explicit Rect2di(const Rect2d& r, int margin = 0);
    explicit Rect2di(const QRect& r); // corners copied as they are
    Rect2di(const Rect2di&) = default;
    Rect2di& operator=(const Rect2di&) = default;
    virtual ~Rect2di() = default;

    void setCoords(int ax1, int ay1, int ax2, int ay2);

    QPoint topLeft() const { return {x1, y1}; }
    QPoint bottomRight() const { return {x2, y2}; }
    QPoint topRight() const { return {x2, y1}; }
    QPoint bottomLeft() const { return {x1, y2}; }
    int width() const { return x2 - x1; }
    int height() const { return y2 - y1; }
    QSize size() const { return {x2 - x1, y2 - y1}; }
    int area() const { return (x2 - x1) * (y2 - y1); }
    QRect qRect() const { return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)); }
    bool isEmpty() const { return !(x1 < x2 && y1 < y2); }

    Rect2di operator&(const Rect2di& r) const;
    Rect2di& operator&=(const Rect2di& r);
    bool intersects(const Rect2di& r) const;
    // The union, except that an empty rectangle yields r itself.
    Rect2di operator|(const Rect2di& r) const;
    Rect2di& operator|=(const Rect2di& r);
    Rect2di operator|(const QPoint& p) const;
    Rect2di& operator|=(const QPoint& p);
    Rect2di& operator*=(int n);
    Rect2di& operator/=(int n); // truncates toward zero; n == 0 is a programming error
    bool operator==(const Rect2di& r) const;
    bool operator!=(const Rect2di& r) const { return !(*this == r); }

    bool contains(const QPoint& p) const;
    bool contains(const Rect2di& r) const;

    void translate(int dx, int dy);
    void translate(const QPoint& d) { translate(d.x(), d.y()); }
    void translate(const Point2d& d);
    Rect2di translated(int dx, int dy) const;
    Rect2di translated(const QPoint& d) const { return translated(d.x(), d.y()); }

    // Half the extent, an odd extent rounded up.
    Point2d relCenter() const;
    Point2d absCenter() const;
    Rect2di centered(const Point2d& c) const;
    Rect2di padded(int m) const { return Rect2di(*this, m); }
};

} // namespace TykMath

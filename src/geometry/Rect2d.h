// An axis-aligned rectangle of doubles kept as two corners. Nothing normalises
// the corners; containment treats [x1, x2] and [y1, y2] as closed ranges.
#pragma once

#include "geometry/Point2d.h"
#include "geometry/Size2d.h"

class QRect;

namespace TykMath {

class Rect2di;

class Rect2d {
public:
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;

    Rect2d() = default;
    Rect2d(double x, double y, double w, double h) : x1(x), y1(y), x2(x + w), y2(y + h) {}
    Rect2d(const Point2d& a, const Point2d& b) : x1(a.x), y1(a.y), x2(b.x), y2(b.y) {}
    explicit Rect2d(const Size2d& s) : x2(s.width), y2(s.height) {}
    Rect2d(const Rect2d& r, double margin);
    explicit Rect2d(const Rect2di& r);
    explicit Rect2d(const QRect& r); // the QRect's inclusive right and bottom taken as they are
    Rect2d(const Rect2d&) = default;
    Rect2d& operator=(const Rect2d&) = default;
    virtual ~Rect2d() = default;

    void setCoords(double ax1, double ay1, double ax2, double ay2);

    Point2d topLeft() const { return {x1, y1}; }
    Point2d bottomRight() const { return {x2, y2}; }
    Point2d topRight() const { return {x2, y1}; }
    Point2d bottomLeft() const { return {x1, y2}; }
    double width() const { return x2 - x1; }
    double height() const { return y2 - y1; }
    double area() const { return (x2 - x1) * (y2 - y1); }
    Point2d center() const { return {(x1 + x2) * 0.5, (y1 + y2) * 0.5}; }
    // Left, top, width and height each rounded half away from zero.
    QRect qRect() const;

    // The intersection; an empty one is (0, 0, 0, 0). Touching edges intersect.
    Rect2d operator&(const Rect2d& r) const;
    Rect2d& operator&=(const Rect2d& r);
    bool intersects(const Rect2d& r) const;
    // Componentwise union, with no test for emptiness.
    Rect2d operator|(const Rect2d& r) const;
    Rect2d& operator|=(const Rect2d& r);
    Rect2d operator|(const Point2d& p) const;
    Rect2d& operator|=(const Point2d& p);
    Rect2d& operator*=(double s);
    Rect2d& operator/=(double s); // s == 0 is a programming error
    bool operator==(const Rect2d& r) const;
    bool operator!=(const Rect2d& r) const { return !(*this == r); }

    bool contains(const Point2d& p) const;
    bool contains(const Rect2d& r) const;
    // Strict test against the rectangle grown by tol.
    bool fuzzyContains(const Point2d& p, double tol) const;
    bool fuzzyContains(const Rect2d& r, double tol) const;

    void translate(double dx, double dy);
    void translate(const Point2d& d) { translate(d.x, d.y); }
    void translate(const Vector2d& d) { translate(d.x, d.y); }
    Rect2d translated(const Point2d& d) const;
    Rect2d translated(const Vector2d& d) const;
    Rect2d centered(const Point2d& c) const;
    Rect2d padded(double m) const { return Rect2d(*this, m); }
};

} // namespace TykMath

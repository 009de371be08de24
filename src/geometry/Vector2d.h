// A displacement in the plane, in whatever unit the caller works in.
#pragma once

namespace TykMath {

struct Point2d;
struct Vector3d;

struct Vector2d {
    double x = 0.0;
    double y = 0.0;

    Vector2d() = default;
    Vector2d(double x_, double y_) : x(x_), y(y_) {}
    Vector2d(const Point2d& a, const Point2d& b); // b - a
    explicit Vector2d(const Vector3d& v);         // z dropped
    explicit Vector2d(const Point2d& p);

    Vector2d operator-() const { return {-x, -y}; }
    Vector2d operator+(const Vector2d& v) const { return {x + v.x, y + v.y}; }
    Vector2d operator-(const Vector2d& v) const { return {x - v.x, y - v.y}; }
    Vector2d operator*(double s) const { return {x * s, y * s}; }
    bool operator==(const Vector2d& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2d& v) const { return !(*this == v); }

    double magnitude() const;
    // A vector whose x² + y² is exactly 0 is left unchanged.
    void normalize();
    Vector2d normalized() const;
};

} // namespace TykMath

// The point type of the older helpers (curve fitting, the arcball, the mesh
// transform), kept apart from TykMath::Point3d.
#pragma once

#include <cmath>

// Holds three coordinates used both as a position and as a direction, with component-wise
// arithmetic and the products built on it. Comparisons are exact, with no tolerance, so results
// that differ only by rounding count as different. Division does not check for a zero divisor;
// normalized() tests the length first for that reason.
template <typename T> struct Point3d {
    T x = T();
    T y = T();
    T z = T();

    Point3d() = default;
    Point3d(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    Point3d operator+(const Point3d& p) const { return {x + p.x, y + p.y, z + p.z}; }
    Point3d operator-(const Point3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    Point3d operator-() const { return {-x, -y, -z}; }
    Point3d operator*(T s) const { return {x * s, y * s, z * s}; }
    Point3d operator/(T s) const { return {x / s, y / s, z / s}; }
    Point3d& operator+=(const Point3d& p)
    {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
    Point3d& operator-=(const Point3d& p)
    {
        x -= p.x;
        y -= p.y;
        z -= p.z;
        return *this;
    }
    bool operator==(const Point3d& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const Point3d& p) const { return !(*this == p); }

    T dot(const Point3d& p) const { return x * p.x + y * p.y + z * p.z; }
    // Right-handed: x cross y gives z, and swapping the operands flips the sign. Parallel or zero
    // operands give the zero vector, up to rounding.
    Point3d cross(const Point3d& p) const
    {
        return {y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x};
    }
    T length2() const { return x * x + y * y + z * z; }
    T length() const { return std::sqrt(length2()); }
    T lengthXY() const { return std::sqrt(x * x + y * y); }
    // Divided by its length; a zero point stays zero.
    Point3d normalized() const
    {
        const T l = length();
        // The length is tested, not the components: in double, (1e-200, 0, 0) squares to zero and
        // comes back unchanged.
        return l == T() ? *this : *this / l;
    }
    bool isZero() const { return x == T() && y == T() && z == T(); }
};

// A displacement in space.
#pragma once

namespace TykMath {

struct Point3d;
struct Quaternion;
struct Vector2d;

struct Vector3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vector3d() = default;
    Vector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    Vector3d(const Point3d& a, const Point3d& b); // b - a
    explicit Vector3d(const Point3d& p);
    explicit Vector3d(const Vector2d& v); // z = 0

    Vector3d operator-() const { return {-x, -y, -z}; }
    Vector3d operator+(const Vector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3d operator-(const Vector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vector3d& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3d& v) const { return !(*this == v); }

    double magnitude() const;
    double dotProduct(const Vector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3d crossProduct(const Vector3d& v) const;
    // A vector whose squared magnitude is exactly 0 is left unchanged.
    void normalize();
    Vector3d normalized() const;
    // The turn that takes this direction to v's; opposite vectors give a half turn
    // about an axis perpendicular to this one.
    Quaternion rotationTo(const Vector3d& v) const;
};

} // namespace TykMath

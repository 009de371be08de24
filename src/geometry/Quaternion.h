// A rotation in space: face orientations of the board views, the arcball's
// turn and the animated turn between two orientations.
#pragma once

#include "geometry/Point3d.h"
#include "geometry/Vector3d.h"

namespace TykMath {

struct Quaternion {
    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Quaternion() = default;
    Quaternion(double w_, double x_, double y_, double z_) : w(w_), x(x_), y(y_), z(z_) {}
    // The axis is used as given; a unit axis gives a unit quaternion.
    Quaternion(const Vector3d& axis, double angle);

    static Quaternion rotation(double angle, double ax, double ay, double az);
    static Quaternion rotationDegrees(double angle, double ax, double ay, double az);

    Quaternion& operator*=(const Quaternion& q); // this = this·q
    Quaternion& operator+=(const Quaternion& q);
    Quaternion& operator-=(const Quaternion& q);
    // Division by exactly 0 gives the identity rather than infinities.
    Quaternion& operator/=(double s);
    Quaternion operator*(const Quaternion& q) const
    {
        Quaternion r = *this;
        r *= q;
        return r;
    }
    Quaternion operator-(const Quaternion& q) const { return {w - q.w, x - q.x, y - q.y, z - q.z}; }
    Quaternion operator-() const { return {-w, -x, -y, -z}; }
    bool operator==(const Quaternion& q) const { return w == q.w && x == q.x && y == q.y && z == q.z; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

    double magnitude2() const { return w * w + x * x + y * y + z * z; }
    void normalize();
    Quaternion inverse() const;
    Quaternion conjugate() const { return {w, -x, -y, -z}; }
    Vector3d vector() const { return {x, y, z}; }

    // q·(0, p)·q̄: nothing normalises, so a quaternion of length 2 scales by 4.
    Point3d map(const Point3d& p) const;
    Vector3d rotatedVector(const Vector3d& v) const;
    // The rotation bordered to 4 x 4, row by row.
    void toMatrix(double* m) const;
    // The shorter of the two differences that describe the same turn.
    Quaternion minDistance(const Quaternion& q) const;
    // (roll, pitch, yaw) in radians.
    Point3d eulerAngles() const;
};

void toMatrix(const Quaternion& q, double* m);
Quaternion shortestRotation(const Quaternion& a, const Quaternion& b);

} // namespace TykMath

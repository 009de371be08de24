// The small 3-D vector of the height-image shading: in-place arithmetic that
// returns the vector, so shading formulas read as chains.
#pragma once

class Vector {
public:
    Vector() = default;
    Vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    Vector& add(const Vector& v);
    Vector& sub(const Vector& v);
    Vector& scale(double f);
    // This vector becomes this x v.
    Vector& cross(const Vector& v);
    // Leaves a zero vector as it is.
    Vector& normalize();
    double norm() const;
    double dot(const Vector& v) const;

    double x = 0;
    double y = 0;
    double z = 0;
};

// A point of the simplifier's error quadrics in homogeneous form: x, y, z and
// w (1 for a position).
#pragma once

class Vector4d {
public:
    Vector4d() = default;
    Vector4d(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}

    double x = 0, y = 0, z = 0, w = 0;
};

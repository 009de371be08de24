// The firmware side's four-axis point: components in the order w (rotary),
// x, y, z. Integer forms hold encoder counts or units, float forms inches.
#pragma once

namespace HB2 {

template<class T>
struct Point {
    T w{}, x{}, y{}, z{};

    Point() = default;
    Point(T w_, T x_, T y_, T z_) : w(w_), x(x_), y(y_), z(z_) {}
    bool operator==(const Point&) const = default;
};

} // namespace HB2

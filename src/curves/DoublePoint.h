// A 2-D point of reals for the Bezier and arc toolkit; its operations change it in place.
#pragma once

class DoublePoint {
public:
    enum Axis { X = 0, Y = 1 };

    DoublePoint() = default;
    DoublePoint(double x_, double y_) : x(x_), y(y_) {}
    virtual ~DoublePoint() = default;
    DoublePoint(const DoublePoint&) = default;
    DoublePoint& operator=(const DoublePoint&) = default;

    // Counter-clockwise about the centre by angle radians; a point within 1e-6 of the centre
    // on both axes stays.
    DoublePoint& rotate(const DoublePoint& centre, double angle);
    // Mirror about the line x = v (axis X) or y = v (axis Y).
    DoublePoint& flip(double v, Axis axis);
    DoublePoint& scale(double sx, double sy);

    double x = 0.0;
    double y = 0.0;
};

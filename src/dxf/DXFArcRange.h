// The angular range of an arc or an ellipse: counter-clockwise from the start angle to the
// end angle, in radians, kept with 0 <= start < 2 pi and start <= end <= start + 2 pi.
#pragma once

#include "curves/DoublePoint.h"

class DXFArcRange {
public:
    DXFArcRange() = default;
    DXFArcRange(double start, double end, bool inRadians) { set(start, end, inRadians); }
    virtual ~DXFArcRange() = default;

    void set(double start, double end, bool inRadians);
    void setStart(double start, bool inRadians);
    void setEnd(double end, bool inRadians);
    void normalize();
    void rotate(double angle);
    // Mirror across the y axis (axis X) or the x axis (axis Y) of the centre: start and end
    // exchange roles.
    void flip(DoublePoint::Axis axis);
    // Inclusive at both ends, also through the angle's value one turn up.
    bool contains(double angle, bool inRadians) const;
    double range() const { return _end - _start; }
    double start() const { return _start; }
    double end() const { return _end; }
    DoublePoint startPoint(double radius, const DoublePoint& centre) const;
    DoublePoint endPoint(double radius, const DoublePoint& centre) const;

private:
    double _start = 0.0;
    double _end = 0.0;
};

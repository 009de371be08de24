// One free end of a chain during auto-connect: where it lies and the chain it ends; the chain
// is null once this end has been joined.
#pragma once

#include "curves/DoublePoint.h"

class ShapeSurrogate;

class EndPointData {
public:
    EndPointData() = default;
    EndPointData(DoublePoint point, ShapeSurrogate* surrogate)
        : _point{point.x, point.y}, _pSurrogate(surrogate)
    {}

    // Joins the chains of a (the end being swept) and b (its partner) and returns the chain
    // that now holds them; both ends are consumed.
    static ShapeSurrogate* combine(EndPointData* a, EndPointData* b);

    // The coordinates alone, without a DoublePoint's table pointer: the sweep reads thousands
    // of ends in a row, and a third less memory to go through.
    struct Point {
        double x = 0, y = 0;
    };
    Point _point;
    ShapeSurrogate* _pSurrogate = nullptr;
};

// One free end of a chain during auto-connect: where it lies and the chain it ends; the chain
// is null once this end has been joined.
#pragma once

#include "curves/DoublePoint.h"

class ShapeSurrogate;

class EndPointData {
public:
    EndPointData() = default;
    EndPointData(DoublePoint point, ShapeSurrogate* surrogate) : _point(point), _pSurrogate(surrogate) {}

    // Joins the chains of a (the end being swept) and b (its partner) and returns the chain
    // that now holds them; both ends are consumed.
    static ShapeSurrogate* combine(EndPointData* a, EndPointData* b);

    DoublePoint _point;
    ShapeSurrogate* _pSurrogate = nullptr;
};

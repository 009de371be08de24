// Measures that several of a carving's edits share: when two lengths count as
// the same, a vertex's coordinate along an axis, pixel rounding, and a toggle
// recorded in the board's history.
#pragma once

#include "geometry/Rounding.h"

#include <cmath>

class Carving;
class Vertex;

namespace CarvingMeasure {

// Two board lengths closer than this are the same.
constexpr double DimTolerance = 0.01;

inline bool same(double a, double b)
{
    return std::fabs(a - b) < DimTolerance;
}

// Equal as two dimensions compare.
bool sameLength(double a, double b);

// The vertex's X for a horizontal measure, else its Y.
double along(const Vertex* v, bool horizontal);

// Rounds half away from zero.
inline int roundHalf(double v)
{
    return TykMath::roundHalfAway(v);
}

// Records a toggle of the carving in its board's history, when it has one.
void recordToggle(Carving* c, int code);

} // namespace CarvingMeasure

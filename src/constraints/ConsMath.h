// Lock levels, the length tolerance and the solver tolerance that every part of
// the constraint solver shares.
#pragma once

#include <cmath>

namespace Cons {

// The lock of a coordinate that nothing may change (read-only, pinned or
// derived from constants).
constexpr int LockConst = 1000000000;

// Two lengths are the same when they differ by less than this.
constexpr double DimEpsilon = 0.01;

inline bool dimEqual(double a, double b)
{
    return std::fabs(a - b) < DimEpsilon;
}
inline bool dimZero(double a)
{
    return dimEqual(a, 0.0);
}

// The process-wide solver tolerance (0.01 once the module is initialised).
double& tolerance();

// A constraint with this absolute error needs repair: above the tolerance and
// not length-equal to it, in effect 0.02 or more.
inline bool violated(double absError)
{
    const double tol = tolerance();
    return absError > tol && !dimEqual(absError, tol);
}

constexpr double Pi = 3.14159265358979323846;
constexpr double DegToRad = Pi / 180.0;

} // namespace Cons

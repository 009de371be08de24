// A cubic Bezier piece of a spline outline.
#pragma once

#include "curves/VSplineBase.h"

// Adds two control points to the base's start and end, and reports the Cubic code that save writes
// ahead of the points.
class VCubicSpline : public VSplineBase {
public:
    VCubicSpline() = default;
    VCubicSpline(const TykMath::Point3d& s, const TykMath::Point3d& c1, const TykMath::Point3d& c2,
                 const TykMath::Point3d& e)
        : VSplineBase(s, e), control1(c1), control2(c2)
    {}

    int type() const override { return Cubic; }
    bool save(Fio* fio) const override;

    TykMath::Point3d control1;
    TykMath::Point3d control2;
};

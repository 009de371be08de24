// A quadratic Bezier piece of a spline outline, as glyph outlines bring them.
#pragma once

#include "curves/VSplineBase.h"

class VQuadraticSpline : public VSplineBase {
public:
    VQuadraticSpline() = default;
    VQuadraticSpline(const TykMath::Point3d& s, const TykMath::Point3d& c, const TykMath::Point3d& e)
        : VSplineBase(s, e), control(c)
    {}

    int type() const override { return Quadratic; }
    bool save(Fio* fio) const override;

    TykMath::Point3d control;
};

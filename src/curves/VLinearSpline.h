// A straight piece of a spline outline.
#pragma once

#include "curves/VSplineBase.h"

class VLinearSpline : public VSplineBase {
public:
    VLinearSpline() = default;
    VLinearSpline(const TykMath::Point3d& s, const TykMath::Point3d& e) : VSplineBase(s, e) {}

    int type() const override { return Linear; }
    bool save(Fio* fio) const override;
};

// The separator between the glyphs of a text outline; it draws nothing and its points stay at the origin.
#pragma once

#include "curves/VSplineBase.h"

class VSpacerSpline : public VSplineBase {
public:
    VSpacerSpline() = default;
    VSpacerSpline(const TykMath::Point3d& s, const TykMath::Point3d& e) : VSplineBase(s, e) {}

    int type() const override { return Spacer; }
    bool save(Fio* fio) const override;
};

// A pair of reference points that draws nothing; the markers of an outline span the box its layout reserves
// (a text's line height, say).
#pragma once

#include "curves/VSplineBase.h"

class VMarkerSpline : public VSplineBase {
public:
    VMarkerSpline() = default;
    VMarkerSpline(const TykMath::Point3d& s, const TykMath::Point3d& e) : VSplineBase(s, e) {}

    int type() const override { return Marker; }
    bool save(Fio* fio) const override;
};

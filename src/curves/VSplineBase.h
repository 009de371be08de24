// One piece of a spline outline (a line, a Bezier, a glyph separator or a
// reference mark) with its start and end point in board units.
#pragma once

#include "geometry/Point3d.h"

class Fio;

class VSplineBase {
public:
    // The kind codes, as stored in the records.
    enum Kind { Spacer = 0, Linear = 1, Quadratic = 2, Cubic = 3, Marker = 4 };
    // What every appended item adds to its list's recorded size.
    static constexpr int RecordedSize = 56;

    VSplineBase() = default;
    VSplineBase(const TykMath::Point3d& s, const TykMath::Point3d& e) : start(s), end(e) {}
    virtual ~VSplineBase() = default;

    virtual int type() const = 0;
    // The base writes the six reals of start and end; each kind writes its
    // code first and its control points after.
    virtual bool save(Fio* fio) const;

    TykMath::Point3d start;
    TykMath::Point3d end;

protected:
    VSplineBase(const VSplineBase&) = default;
    VSplineBase& operator=(const VSplineBase&) = default;
};

// The record form of a cubic spline piece.
#include "curves/VCubicSpline.h"

#include "core/Fio.h"

bool VCubicSpline::save(Fio* fio) const
{
    return fio->writeInt(type()) && VSplineBase::save(fio) && fio->writeFloat(control1.x) &&
           fio->writeFloat(control1.y) && fio->writeFloat(control1.z) && fio->writeFloat(control2.x) &&
           fio->writeFloat(control2.y) && fio->writeFloat(control2.z);
}

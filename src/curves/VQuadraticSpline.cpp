// The record form of a quadratic spline piece.
#include "curves/VQuadraticSpline.h"

#include "core/Fio.h"

bool VQuadraticSpline::save(Fio* fio) const
{
    return fio->writeInt(type()) && VSplineBase::save(fio) && fio->writeFloat(control.x) &&
           fio->writeFloat(control.y) && fio->writeFloat(control.z);
}

// The record form of a straight spline piece.
#include "curves/VLinearSpline.h"

#include "core/Fio.h"

bool VLinearSpline::save(Fio* fio) const
{
    return fio->writeInt(type()) && VSplineBase::save(fio);
}

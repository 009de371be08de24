// The record form of a reference mark.
#include "curves/VMarkerSpline.h"

#include "core/Fio.h"

bool VMarkerSpline::save(Fio* fio) const
{
    return fio->writeInt(type()) && VSplineBase::save(fio);
}

// The stored form of the points every spline item has.
#include "curves/VSplineBase.h"

#include "core/Fio.h"

bool VSplineBase::save(Fio* fio) const
{
    return fio->writeFloat(start.x) && fio->writeFloat(start.y) && fio->writeFloat(start.z) &&
           fio->writeFloat(end.x) && fio->writeFloat(end.y) && fio->writeFloat(end.z);
}

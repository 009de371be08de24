// The record form of a glyph separator.
#include "curves/VSpacerSpline.h"

#include "core/Fio.h"

bool VSpacerSpline::save(Fio* fio) const
{
    return fio->writeInt(type()) && VSplineBase::save(fio);
}

/*
 * Stores one matrix as a tag, a version and nine floats in index order, so save and load must go
 * through the same sequence.
 */
#include "core/TransformMatrixRecord.h"

#include "core/Fio.h"
#include "geometry/legacy/TransformMatrix.h"

bool TransformMatrixRecord::save(Fio* fio, const TransformMatrix& m)
{
    if (!fio->writeInt(Tag) || !fio->writeInt(static_cast<int>(Version)))
        return false;
    for (int i = 0; i < 9; ++i)
        if (!fio->writeFloat(m.at(i)))
            return false;
    return true;
}

bool TransformMatrixRecord::load(Fio* fio, TransformMatrix* m)
{
    if (!m)
        return false;
    int tag = 0;
    unsigned int version = 0;
    // Lower versions pass as well; the matrix is not touched until this whole check succeeds.
    if (!fio->readInt(&tag) || !fio->readInt(&version) || tag != Tag || version > Version)
        return false;
    for (int i = 0; i < 9; ++i)
        if (!fio->readFloat(&m->at(i)))
            return false;
    return true;
}

/*
 * Saves a list as item head, root part and a closing magic, which load verifies after the rest.
 */
#include "dxf/DXFList.h"

#include "core/Fio.h"

bool DXFList::save(Fio* fio) const
{
    bool already = false;
    if (!DXFModelItem::save(fio, kMagic, kVersion, &already))
        return false;
    return already || (_saveRootPart(fio) && fio->writeMagic(kMagic, kVersion));
}

bool DXFList::load(Fio* fio)
{
    return DXFRootItem::load(fio) && fio->readVerifyMagic(kMagic, kVersion);
}

#include "dxf/DXFRootItem.h"

#include "core/Fio.h"

bool DXFRootItem::load(Fio* fio)
{
    return DXFContainer::load(fio) && fio->readVerifyMagic(kMagic, kVersion);
}

bool DXFRootItem::_saveRootPart(Fio* fio) const
{
    return _saveContainerPart(fio) && fio->writeMagic(kMagic, kVersion);
}

/*
 * Selects a group together with its children, and saves it as item head, container part and a
 * closing magic, which load verifies last.
 */
#include "dxf/DXFGroup.h"

#include "core/Fio.h"

DoubleRect DXFGroup::getBoundingBox()
{
    _updateBoundingBox();
    return _boundingBox;
}

void DXFGroup::setSelected(bool selected)
{
    // A copy: a child's signal handler may change the selection but not this list.
    const QList<DXFModelItem*> children = _childItems;
    for (DXFModelItem* child : children)
        child->setSelected(selected);
    DXFModelItem::setSelected(selected);
}

bool DXFGroup::save(Fio* fio) const
{
    bool already = false;
    if (!DXFModelItem::save(fio, kMagic, kVersion, &already))
        return false;
    // For a group that was already written, nothing follows the head.
    return already || (_saveContainerPart(fio) && fio->writeMagic(kMagic, kVersion));
}

bool DXFGroup::load(Fio* fio)
{
    return DXFContainer::load(fio) && fio->readVerifyMagic(kMagic, kVersion);
}

/*
 * Undoes and redoes the move of an item between two containers by calling reparentItem with the
 * parents in opposite order, then selects the item again.
 */
#include "dxf/DXFReparentItemEvent.h"

#include "core/Fio.h"
#include "dxf/DXFContainer.h"
#include "dxf/DXFModel.h"

DXFReparentItemEvent::DXFReparentItemEvent(DXFModel* model, DXFModelItem* item, DXFContainer* oldParent,
                                           DXFContainer* newParent, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _pItem(item), _pOldParent(oldParent), _pNewParent(newParent)
{}

void DXFReparentItemEvent::execUndo()
{
    _pModel->reparentItem(_pItem, _pNewParent, _pOldParent, nullptr);
    _pItem->setSelected(true);
}

void DXFReparentItemEvent::execRedo()
{
    _pModel->reparentItem(_pItem, _pOldParent, _pNewParent, nullptr);
    _pItem->setSelected(true);
}

bool DXFReparentItemEvent::save(Fio* fio) const
{
    bool already = false;
    // When the head reports the event as already written, the body is skipped. Otherwise model,
    // item, old parent and new parent follow, and load must read them in that order.
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already ||
            (_pModel->save(fio) && _pItem->save(fio) && _pOldParent->save(fio) && _pNewParent->save(fio)));
}

bool DXFReparentItemEvent::load(Fio* fio)
{
    return _loadHead(fio, kMagic, kVersion) && _readModel(fio, &_pModel) && _readItem(fio, &_pItem) &&
           _readItem(fio, &_pOldParent) && _readItem(fio, &_pNewParent);
}

QList<DXFModelItem*> DXFReparentItemEvent::items() const
{
    return {_pItem, _pOldParent, _pNewParent};
}

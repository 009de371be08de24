#include "dxf/DXFReparentItemEvent.h"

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

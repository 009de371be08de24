/*
 * Removes the created group from the model on undo and puts the same object back on redo. The
 * record holds the head, the model and the group, and load() must keep that order.
 */
#include "dxf/DXFCreateGroupEvent.h"

#include "core/Fio.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFModel.h"

DXFCreateGroupEvent::DXFCreateGroupEvent(DXFModel* model, DXFGroup* group, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _pGroup(group)
{}

DXFCreateGroupEvent::~DXFCreateGroupEvent()
{
    if (_undone)
        delete _pGroup;
}

void DXFCreateGroupEvent::execUndo()
{
    _pModel->removeGroup(_pGroup);
}

void DXFCreateGroupEvent::execRedo()
{
    // The event stores no container: the group's own parent pointer names it, so removal must
    // leave that pointer set.
    _pModel->createGroup(_pGroup, _pGroup->parentItem());
}

bool DXFCreateGroupEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pModel->save(fio) && _pGroup->save(fio)));
}

bool DXFCreateGroupEvent::load(Fio* fio)
{
    return _loadHead(fio, kMagic, kVersion) && _readModel(fio, &_pModel) && _readItem(fio, &_pGroup);
}

DXFModelItem* DXFCreateGroupEvent::lifeItem() const
{
    return _pGroup;
}

QList<DXFModelItem*> DXFCreateGroupEvent::items() const
{
    return {_pGroup};
}

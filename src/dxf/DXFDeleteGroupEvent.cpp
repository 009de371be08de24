/*
 * Puts a deleted group back into the model on undo and removes it again on redo. The record holds
 * the head, the model and the group, in the order load() reads them.
 */
#include "dxf/DXFDeleteGroupEvent.h"

#include "core/Fio.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFModel.h"

DXFDeleteGroupEvent::DXFDeleteGroupEvent(DXFModel* model, DXFGroup* group, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _pGroup(group)
{}

DXFDeleteGroupEvent::~DXFDeleteGroupEvent()
{
    if (!_undone)
        delete _pGroup;
}

void DXFDeleteGroupEvent::execUndo()
{
    // The group still names its old container, which must exist when this runs; no position among
    // its siblings is passed.
    _pModel->createGroup(_pGroup, _pGroup->parentItem());
}

void DXFDeleteGroupEvent::execRedo()
{
    _pModel->removeGroup(_pGroup);
}

bool DXFDeleteGroupEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pModel->save(fio) && _pGroup->save(fio)));
}

bool DXFDeleteGroupEvent::load(Fio* fio)
{
    return _loadHead(fio, kMagic, kVersion) && _readModel(fio, &_pModel) && _readItem(fio, &_pGroup);
}

DXFModelItem* DXFDeleteGroupEvent::lifeItem() const
{
    return _pGroup;
}

QList<DXFModelItem*> DXFDeleteGroupEvent::items() const
{
    return {_pGroup};
}

#include "dxf/DXFDeleteGroupEvent.h"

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
    _pModel->createGroup(_pGroup, _pGroup->parentItem());
}

void DXFDeleteGroupEvent::execRedo()
{
    _pModel->removeGroup(_pGroup);
}

#include "dxf/DXFCreateGroupEvent.h"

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
    _pModel->createGroup(_pGroup, _pGroup->parentItem());
}

#include "dxf/DXFScaleEvent.h"

#include "dxf/DXFModel.h"

DXFScaleEvent::DXFScaleEvent(DXFModel* model, double factor, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _factor(factor)
{}

void DXFScaleEvent::execUndo()
{
    _pModel->scale(1 / _factor, false);
}

void DXFScaleEvent::execRedo()
{
    _pModel->scale(_factor, false);
}

#include "dxf/DXFChangeUnitsEvent.h"

#include "dxf/DXFModel.h"

DXFChangeUnitsEvent::DXFChangeUnitsEvent(DXFModel* model, int oldUnits, int newUnits, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _oldUnits(oldUnits), _newUnits(newUnits)
{}

void DXFChangeUnitsEvent::execUndo()
{
    _pModel->updateMeasurementUnits(_newUnits, _oldUnits, false);
}

void DXFChangeUnitsEvent::execRedo()
{
    _pModel->updateMeasurementUnits(_oldUnits, _newUnits, false);
}

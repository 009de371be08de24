#include "dxf/DXFCreateShapeEvent.h"

#include "dxf/DXFModel.h"
#include "dxf/DXFShape.h"

DXFCreateShapeEvent::DXFCreateShapeEvent(DXFModel* model, DXFShape* shape, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _pShape(shape)
{}

DXFCreateShapeEvent::~DXFCreateShapeEvent()
{
    if (_undone)
        delete _pShape;
}

void DXFCreateShapeEvent::execUndo()
{
    _pModel->removeShape(_pShape);
}

void DXFCreateShapeEvent::execRedo()
{
    _pModel->createShape(_pShape, _pShape->parentItem());
}

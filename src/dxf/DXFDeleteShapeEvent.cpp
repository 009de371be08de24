#include "dxf/DXFDeleteShapeEvent.h"

#include "dxf/DXFModel.h"
#include "dxf/DXFShape.h"

DXFDeleteShapeEvent::DXFDeleteShapeEvent(DXFModel* model, DXFShape* shape, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _pShape(shape)
{}

DXFDeleteShapeEvent::~DXFDeleteShapeEvent()
{
    if (!_undone)
        delete _pShape;
}

void DXFDeleteShapeEvent::execUndo()
{
    _pModel->createShape(_pShape, _pShape->parentItem());
}

void DXFDeleteShapeEvent::execRedo()
{
    _pModel->removeShape(_pShape);
}

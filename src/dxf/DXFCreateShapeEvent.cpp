/*
 * Removes the created shape from the model on undo and puts the same object back on redo. The
 * record holds the head, the model and the shape, and load() must keep that order.
 */
#include "dxf/DXFCreateShapeEvent.h"

#include "core/Fio.h"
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
    // The container is found through the shape's own parent pointer, which therefore has to
    // outlast the removal.
    _pModel->createShape(_pShape, _pShape->parentItem());
}

bool DXFCreateShapeEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pModel->save(fio) && _pShape->save(fio)));
}

bool DXFCreateShapeEvent::load(Fio* fio)
{
    return _loadHead(fio, kMagic, kVersion) && _readModel(fio, &_pModel) && _readItem(fio, &_pShape);
}

DXFModelItem* DXFCreateShapeEvent::lifeItem() const
{
    return _pShape;
}

QList<DXFModelItem*> DXFCreateShapeEvent::items() const
{
    return {_pShape};
}

/*
 * Puts a deleted shape back into the model on undo and removes it again on redo. The record holds
 * the head, the model and the shape, in the order load() reads them.
 */
#include "dxf/DXFDeleteShapeEvent.h"

#include "core/Fio.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFShape.h"

DXFDeleteShapeEvent::DXFDeleteShapeEvent(DXFModel* model, DXFShape* shape, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _pShape(shape)
{}

DXFDeleteShapeEvent::~DXFDeleteShapeEvent()
{
    // Once undone, the shape is in the tree again and deleting it here would leave the tree a
    // dangling pointer.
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

bool DXFDeleteShapeEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pModel->save(fio) && _pShape->save(fio)));
}

bool DXFDeleteShapeEvent::load(Fio* fio)
{
    return _loadHead(fio, kMagic, kVersion) && _readModel(fio, &_pModel) && _readItem(fio, &_pShape);
}

DXFModelItem* DXFDeleteShapeEvent::lifeItem() const
{
    return _pShape;
}

QList<DXFModelItem*> DXFDeleteShapeEvent::items() const
{
    return {_pShape};
}

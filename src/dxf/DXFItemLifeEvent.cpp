/*
 * Carries out undo and redo for an edit that put a shape or group into the model or took it out.
 * _creates tells which it was: undo does the opposite, redo the same again. The overloads of putIn
 * and takeOut pick the model's method by the item's type, and putIn returns the item to the
 * container that its parentItem still names.
 */
#include "dxf/DXFItemLifeEvent.h"

#include "core/Fio.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFShape.h"

namespace {

void putIn(DXFModel* model, DXFGroup* group)
{
    model->createGroup(group, group->parentItem());
}

void putIn(DXFModel* model, DXFShape* shape)
{
    model->createShape(shape, shape->parentItem());
}

void takeOut(DXFModel* model, DXFGroup* group)
{
    model->removeGroup(group);
}

void takeOut(DXFModel* model, DXFShape* shape)
{
    model->removeShape(shape);
}

} // namespace

// After releaseLifeItem the pointer is null, and the delete does nothing.
template <class Item> DXFItemLifeEvent<Item>::~DXFItemLifeEvent()
{
    // Out of the tree: undone after putting it in, or in effect after taking it out.
    if (_undone == _creates)
        delete _pItem;
}

template <class Item> void DXFItemLifeEvent<Item>::_putIn()
{
    putIn(_pModel, _pItem);
}

template <class Item> void DXFItemLifeEvent<Item>::_takeOut()
{
    takeOut(_pModel, _pItem);
}

template <class Item> void DXFItemLifeEvent<Item>::execUndo()
{
    if (_creates)
        _takeOut();
    else
        _putIn();
}

template <class Item> void DXFItemLifeEvent<Item>::execRedo()
{
    if (_creates)
        _putIn();
    else
        _takeOut();
}

template <class Item> bool DXFItemLifeEvent<Item>::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, _magic, _version, &already) &&
           (already || (_pModel->save(fio) && _pItem->save(fio)));
}

template <class Item> bool DXFItemLifeEvent<Item>::load(Fio* fio)
{
    return _loadHead(fio, _magic, _version) && _readModel(fio, &_pModel) && _readItem(fio, &_pItem);
}

template <class Item> DXFModelItem* DXFItemLifeEvent<Item>::lifeItem() const
{
    return _pItem;
}

template <class Item> QList<DXFModelItem*> DXFItemLifeEvent<Item>::items() const
{
    return {_pItem};
}

// The member bodies are visible in this source only, so each item type needs its instantiation
// here, besides its own putIn and takeOut.
template class DXFItemLifeEvent<DXFGroup>;
template class DXFItemLifeEvent<DXFShape>;

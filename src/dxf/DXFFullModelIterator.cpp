/*
 * Joins two nested walks into one: the outer goes over the top-level items, the inner over the
 * current one's contents. Call first() before next(), which does nothing without an inner walk.
 */
#include "dxf/DXFFullModelIterator.h"

#include "dxf/DXFConcreteModelIterator.h"
#include "dxf/DXFContainer.h"
#include "dxf/DXFContainerRecursiveIterator.h"

DXFFullModelIterator::DXFFullModelIterator(DXFConcreteModelIterator* topLevel) : _pTopLevel(topLevel) {}

DXFFullModelIterator::~DXFFullModelIterator() = default;

void DXFFullModelIterator::_startInner()
{
    _pInner.reset();
    // The model's top-level items are always containers; anything else ends the walk.
    if (auto* container = dynamic_cast<DXFContainer*>(_pTopLevel->currentItem())) {
        _pInner = std::make_unique<DXFContainerRecursiveIterator>(container);
        _pInner->first();
    }
}

DXFModelItem* DXFFullModelIterator::first()
{
    _pTopLevel->first();
    _startInner();
    return currentItem();
}

DXFModelItem* DXFFullModelIterator::next()
{
    // Only an exhausted inner walk moves the outer one on; once no inner walk can be started,
    // currentItem stays null.
    if (_pInner && !_pInner->next()) {
        _pTopLevel->next();
        _startInner();
    }
    return currentItem();
}

DXFModelItem* DXFFullModelIterator::currentItem() const
{
    return _pInner ? _pInner->currentItem() : nullptr;
}

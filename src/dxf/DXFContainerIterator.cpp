/*
 * Steps through a copy of the container's child list, so inserting or taking children during a
 * walk does not disturb it.
 */
#include "dxf/DXFContainerIterator.h"

#include "dxf/DXFContainer.h"

DXFContainerIterator::DXFContainerIterator(const DXFContainer* container) : _items(container->childItems())
{
    first();
}

DXFModelItem* DXFContainerIterator::first()
{
    _cursor = 0;
    _pCurrent = _items.isEmpty() ? nullptr : _items.first();
    return _pCurrent;
}

DXFModelItem* DXFContainerIterator::next()
{
    // Stopping at the size keeps every later call returning null.
    if (_cursor < _items.size())
        ++_cursor;
    _pCurrent = _cursor < _items.size() ? _items.at(_cursor) : nullptr;
    return _pCurrent;
}

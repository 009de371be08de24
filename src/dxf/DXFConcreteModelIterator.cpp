/*
 * Steps through its own copy of the item list, so later insertions do not show; the items
 * themselves are not owned.
 */
#include "dxf/DXFConcreteModelIterator.h"

DXFConcreteModelIterator::DXFConcreteModelIterator(QList<DXFModelItem*> topLevelItems)
    : _items(std::move(topLevelItems))
{
    first();
}

DXFModelItem* DXFConcreteModelIterator::first()
{
    _cursor = 0;
    _pCurrent = _items.isEmpty() ? nullptr : _items.first();
    return _pCurrent;
}

DXFModelItem* DXFConcreteModelIterator::next()
{
    // The cursor stops at the size, so further calls keep returning null.
    if (_cursor < _items.size())
        ++_cursor;
    _pCurrent = _cursor < _items.size() ? _items.at(_cursor) : nullptr;
    return _pCurrent;
}

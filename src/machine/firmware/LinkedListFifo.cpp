#include "machine/firmware/LinkedListFifo.h"

LinkedListItem* LinkedListFifo::pop()
{
    LinkedListItem* item = _first;
    if (!item)
        return nullptr;
    _first = item->getNext();
    if (!_first)
        _last = nullptr;
    item->setNext(nullptr);
    return item;
}

void LinkedListFifo::push(LinkedListItem* item)
{
    item->setNext(nullptr);
    if (_last)
        _last->setNext(item);
    else
        _first = item;
    _last = item;
}

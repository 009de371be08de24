#include "machine/firmware/LinkedListStack.h"

void LinkedListStack::push(LinkedListItem* item)
{
    item->setNext(_head);
    _head = item;
    ++_count;
}

LinkedListItem* LinkedListStack::pop()
{
    LinkedListItem* item = _head;
    if (!item)
        return nullptr;
    _head = item->getNext();
    item->setNext(nullptr);
    --_count;
    return item;
}

bool LinkedListStack::contains(const LinkedListItem* item) const
{
    for (const LinkedListItem* i = _head; i; i = i->getNext())
        if (i == item)
            return true;
    return false;
}

bool LinkedListStack::remove(LinkedListItem* item)
{
    LinkedListItem* prev = nullptr;
    for (LinkedListItem* i = _head; i; prev = i, i = i->getNext()) {
        if (i != item)
            continue;
        if (prev)
            prev->setNext(i->getNext());
        else
            _head = i->getNext();
        i->setNext(nullptr);
        --_count;
        return true;
    }
    return false;
}

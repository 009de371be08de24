#include "machine/firmware/SafeLinkedListItem.h"

#include "machine/firmware/OSMutex.h"

namespace {
OSMutex& listMutex()
{
    static OSMutex mutex("safeList", false);
    return mutex;
}
} // namespace

LinkedListItem* SafeLinkedListItem::getNext() const
{
    listMutex().pend(0, false);
    LinkedListItem* next = LinkedListItem::getNext();
    listMutex().post();
    return next;
}

void SafeLinkedListItem::setNext(LinkedListItem* next)
{
    listMutex().pend(0, false);
    LinkedListItem::setNext(next);
    listMutex().post();
}

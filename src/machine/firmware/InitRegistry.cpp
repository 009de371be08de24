#include "machine/firmware/InitRegistry.h"

bool InitRegistryItem::initItem()
{
    bool result = init();
    _priority = 0;
    return result;
}

void InitRegistry::registerItem(InitRegistryItem* item)
{
    item->_next = _head;
    _head = item;
}

unsigned InitRegistry::getHighestPriority() const
{
    unsigned highest = 0;
    for (const InitRegistryItem* i = _head; i; i = i->_next)
        if (i->_priority > highest)
            highest = i->_priority;
    return highest;
}

void InitRegistry::init()
{
    for (unsigned highest = getHighestPriority(); highest != 0; highest = getHighestPriority()) {
        // An item started here may register new ones at the head; the walk
        // goes on from the item after the one just started, and they are
        // seen in the next pass.
        for (InitRegistryItem* i = _head; i; i = i->_next)
            if (i->_priority == highest)
                i->initItem();
    }
}

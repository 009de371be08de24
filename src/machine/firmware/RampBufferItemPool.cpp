/*
 * Moves sixty planned points between built-in storage and the planner through a free stack, noting
 * the lowest count at each get. Reading the mark resets it to full, whatever is in use.
 */
#include "machine/firmware/RampBufferItemPool.h"

RampBufferItemPool::RampBufferItemPool()
{
    for (Group& group : _storage)
        for (RampBufferItem& item : group.items)
            _free.push(&item);
}

RampBufferItem* RampBufferItemPool::get()
{
    RampBufferItem* item = _free.pop();
    if (_free.count() < _lowWaterMark)
        _lowWaterMark = _free.count();
    return item;
}

void RampBufferItemPool::release(RampBufferItem* item)
{
    if (item)
        _free.push(item);
}

unsigned RampBufferItemPool::lowWaterMark() const
{
    unsigned mark = _lowWaterMark;
    _lowWaterMark = SIZE;
    return mark;
}

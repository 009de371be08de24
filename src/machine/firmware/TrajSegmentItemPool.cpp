/*
 * Puts all stored segments on a free stack once, numbered in storage order, then lends them out
 * and takes them back; get() notes the fewest left free.
 */
#include "machine/firmware/TrajSegmentItemPool.h"

TrajSegmentItemPool::TrajSegmentItemPool()
{
    unsigned number = 0;
    for (Pair& pair : _storage) {
        for (TrajSegmentItem& item : pair.items) {
            item._number = number++;
            item.setRefCount(0);
            _free.push(&item);
        }
    }
}

TrajSegmentItem* TrajSegmentItemPool::get()
{
    TrajSegmentItem* item = _free.pop();
    if (_free.count() < _lowWaterMark)
        _lowWaterMark = _free.count();
    return item;
}

void TrajSegmentItemPool::release(TrajSegmentItem* item)
{
    if (!item)
        return;
    _free.push(item);
    item->setRefCount(0);
}

unsigned TrajSegmentItemPool::lowWaterMark() const
{
    unsigned mark = _lowWaterMark;
    // Reading restarts the measurement, so each answer covers the time since the previous reading.
    _lowWaterMark = SIZE;
    return mark;
}

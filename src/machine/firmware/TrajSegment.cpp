#include "machine/firmware/TrajSegment.h"

OSMutex TrajSegment::_mutex("TSegItemMutex", false);
const TrajSegmentRef TrajSegmentRef::Null;

void TrajSegment::addRef()
{
    _mutex.pend(0, false);
    ++_refCount;
    _mutex.post();
}

bool TrajSegment::isReferenced() const { return _refCount != 0; }

bool TrajSegment::removeRef()
{
    _mutex.pend(0, false);
    bool last = false;
    if (_refCount != 0)
        last = --_refCount == 0;
    _mutex.post();
    return last;
}

void TrajSegment::setRefCount(uint16_t count)
{
    _mutex.pend(0, false);
    _refCount = count;
    _mutex.post();
}

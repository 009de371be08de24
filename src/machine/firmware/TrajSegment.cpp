/*
 * Interpolates positions along a segment and counts the references to it. A planner steps with
 * positionAt() and asks flagsAt() about the answer; the count changes only under the shared mutex.
 */
#include "machine/firmware/TrajSegment.h"

OSMutex TrajSegment::_mutex("TSegItemMutex", false);
const TrajSegmentRef TrajSegmentRef::Null;

HB2::Point<float> TrajSegment::positionAt(float& distance, float& travelled) const
{
    // With length 10, travelled 8 and distance 5, the total is 13: the end is answered, travelled
    // becomes 10 and distance keeps 3 for the next segment.
    float total = travelled + distance;
    // At or past the end answer the end itself, so a stop is met exactly.
    if (length <= 0 || total >= length) {
        distance = total - length;
        if (distance < 0)
            distance = 0;
        travelled = length;
        return end;
    }
    distance = 0;
    travelled = total;
    float rest = length - total;
    return {(end.w * total + start.w * rest) / length, (end.x * total + start.x * rest) / length,
            (end.y * total + start.y * rest) / length, (end.z * total + start.z * rest) / length};
}

bool TrajSegment::isStop(const HB2::Point<float>& point) const
{
    // Exact comparison works because positionAt() returns `end` itself, not an interpolated value.
    return (flags & FLAG_STOP) && point == end;
}

uint16_t TrajSegment::flagsAt(const HB2::Point<float>& point) const
{
    return isStop(point) ? flags : uint16_t(flags & ~FLAG_STOP);
}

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
    // A count of 0 stays 0 instead of wrapping, and answers false.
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

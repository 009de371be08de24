/*
 * Takes each trajectory segment round a loop: an item comes from the pool, is filled and queued on
 * the to-do list, moves to the in-work list when nextSegment() runs past the end of that list, and
 * returns to the pool once nothing refers to it. The adding side does the reclaiming, when
 * addSegment() looks for a free item. Each list has its own mutex, and a path that needs both
 * posts the first before it pends the second.
 */
#include "machine/firmware/TrajSegmentManager.h"

#include "machine/firmware/OSCore.h"

#include <cmath>

TrajSegmentManager::TrajSegmentManager() { initSync(); }

TrajSegmentManager::~TrajSegmentManager() = default;

void TrajSegmentManager::initSync()
{
    _toDoMutex.init();
    _inWorkMutex.init();
    _toDoSem.init(0, TrajSegmentItemPool::SIZE);
}

bool TrajSegmentManager::enable(bool on)
{
    bool previous = _enabled;
    _enabled = on;
    return previous;
}

bool TrajSegmentManager::addSegment(HB2::Point<int> start, float startPower, HB2::Point<int> end, float endPower,
                                    unsigned short flags, unsigned short maxVelocity, bool wait)
{
    if (!_enabled)
        return false;
    TrajSegmentItem* item = _getFreeSegment(wait);
    if (!item)
        return false;
    item->start = {float(start.w), float(start.x), float(start.y), float(start.z)};
    item->end = {float(end.w), float(end.x), float(end.y), float(end.z)};
    item->startPower = startPower;
    item->endPower = endPower;
    HB2::Point<float> d{item->end.w - item->start.w, item->end.x - item->start.x, item->end.y - item->start.y,
                        item->end.z - item->start.z};
    item->length = std::sqrt(d.w * d.w + d.x * d.x + d.y * d.y + d.z * d.z);
    // A move from (0,0,0,0) to (0,3,4,0) has length 5 and direction (0,0.6,0.8,0); a zero-length
    // one gets a default point instead of a division by zero.
    item->direction = item->length > 0 ? HB2::Point<float>(d.w / item->length, d.x / item->length,
                                                           d.y / item->length, d.z / item->length)
                                       : HB2::Point<float>();
    item->step = 0;
    item->flags = flags;
    item->maxVelocity = maxVelocity;
    _toDoMutex.pend(0, false);
    // Read again because _getFreeSegment() may have waited while enable(false) was called; the
    // item then goes back to the pool unqueued.
    bool queued = _enabled;
    if (queued)
        _toDo.push(item);
    _toDoMutex.post();
    if (queued)
        _toDoSem.post();
    else
        _pool.release(item);
    return queued;
}

TrajSegmentItem* TrajSegmentManager::_getFreeSegment(bool wait)
{
    // Free what the planner is done with; when the pool is still empty,
    // wait for the planner to finish with more.
    while (!_garbageCollect() && wait && _pool.isEmpty()) {
        OSCore::delayMs(1);
        if (OSCore::runawayWait())
            break;
    }
    // Null when the pool is still empty, either because the caller did not want to wait or because
    // the wait ran away.
    return _pool.get();
}

bool TrajSegmentManager::_garbageCollect()
{
    _inWorkMutex.pend(0, false);
    bool released = false;
    while (auto* first = static_cast<TrajSegmentItem*>(_inWork.peek())) {
        // Items leave strictly from the front, so one that is still referenced also holds back the
        // unreferenced ones behind it.
        if (first->isReferenced())
            break;
        _inWork.pop();
        _pool.release(first);
        released = true;
    }
    _inWorkMutex.post();
    return released;
}

TrajSegmentRef TrajSegmentManager::nextSegment(const TrajSegmentRef& segment)
{
    if (auto* item = dynamic_cast<TrajSegmentItem*>(segment.get())) {
        _inWorkMutex.pend(0, false);
        auto* next = static_cast<TrajSegmentItem*>(item->getNext());
        // The reference is taken under the mutex, so _garbageCollect() cannot release the item
        // between finding it and holding it.
        TrajSegmentRef ref(next);
        _inWorkMutex.post();
        if (next)
            return ref;
    }
    return _transferWork();
}

TrajSegmentRef TrajSegmentManager::_transferWork()
{
    _toDoMutex.pend(0, false);
    auto* item = static_cast<TrajSegmentItem*>(_toDo.pop());
    _toDoMutex.post();
    if (!item)
        return {};
    _toDoSem.pend(0, false);
    _inWorkMutex.pend(0, false);
    _inWork.push(item);
    // Must exist before the mutex is posted: an in-work item without references is what
    // _garbageCollect() returns to the pool.
    TrajSegmentRef ref(item);
    _inWorkMutex.post();
    return ref;
}

void TrajSegmentManager::_clearToDo()
{
    _toDoMutex.pend(0, false);
    while (auto* item = static_cast<TrajSegmentItem*>(_toDo.pop()))
        _pool.release(item);
    _toDoMutex.post();
}

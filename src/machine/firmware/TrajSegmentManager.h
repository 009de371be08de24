// The queue of trajectory segments between the trajectory processor, which
// adds them, and the velocity planner, which takes them in order. A segment
// waits in the to-do list, moves to the in-work list when handed out, and
// goes back to the fixed pool once no planned point refers to it.
#pragma once

#include "machine/firmware/ITrajSegmentRefGetter.h"
#include "machine/firmware/LinkedListFifo.h"
#include "machine/firmware/OSMutex.h"
#include "machine/firmware/OSSem.h"
#include "machine/firmware/TrajSegmentItemPool.h"

class TrajSegmentManager : public ITrajSegmentRefGetter {
public:
    TrajSegmentManager();
    ~TrajSegmentManager() override;

    // Answers the previous state.
    bool enable(bool on);
    bool isEnabled() const { return _enabled; }
    // Points in normalized counts. Answers false while disabled or when no
    // segment is free; with `wait` it waits for the planner to free one.
    bool addSegment(HB2::Point<int> start, float startPower, HB2::Point<int> end, float endPower,
                    unsigned short flags, unsigned short maxVelocity, bool wait);
    TrajSegmentRef nextSegment(const TrajSegmentRef& segment) override;
    // Drops every segment not yet handed out.
    void clearToDo() { _clearToDo(); }

    // Sets up the two lists' mutexes and the semaphore.
    void initSync();
    bool _garbageCollect();
    TrajSegmentItem* _getFreeSegment(bool wait);
    TrajSegmentRef _transferWork();
    void _clearToDo();

    unsigned poolAvailable() const { return _pool.available(); }
    unsigned poolLowWaterMark() const { return _pool.lowWaterMark(); }
    bool hasToDo() const { return !_toDo.isEmpty(); }

private:
    TrajSegmentItemPool _pool;
    LinkedListFifo _toDo;
    OSMutex _toDoMutex{"toDo", false};
    LinkedListFifo _inWork;
    OSMutex _inWorkMutex{"inWork", false};
    OSSem _toDoSem{"toDoItemsSem"};
    bool _enabled = false;
};

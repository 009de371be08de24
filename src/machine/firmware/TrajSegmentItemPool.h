// The fixed pool of trajectory segments: the motion planner never allocates
// while a program runs. It records the fewest free segments seen, so the
// firmware can report how close it came to running dry.
#pragma once

#include "machine/firmware/LinkedListStack.h"
#include "machine/firmware/TrajSegmentItem.h"

class TrajSegmentItemPool {
public:
    static constexpr unsigned SIZE = 100;

    // Item 99 is handed out first.
    TrajSegmentItemPool();
    TrajSegmentItemPool(const TrajSegmentItemPool&) = delete;
    TrajSegmentItemPool& operator=(const TrajSegmentItemPool&) = delete;

    // The top free item, or null.
    TrajSegmentItem* get();
    // Returns the item (it becomes the next handed out) with no references.
    void release(TrajSegmentItem* item);
    bool isEmpty() const { return _free.isEmpty(); }
    unsigned available() const { return _free.count(); }
    // The fewest free items since the last read; the read restarts it.
    unsigned lowWaterMark() const;

private:
    // Stored as pairs, numbered in storage order.
    struct Pair {
        TrajSegmentItem items[2];
    };
    Pair _storage[SIZE / 2];
    LinkedListStackTemplated<TrajSegmentItem> _free;
    mutable unsigned _lowWaterMark = SIZE;
};

// The fixed pool of the velocity planner's planned points; like the segment
// pool it records the fewest free items seen.
#pragma once

#include "machine/firmware/LinkedListStack.h"
#include "machine/firmware/RampBufferItem.h"

class RampBufferItemPool {
public:
    static constexpr unsigned SIZE = 60;

    RampBufferItemPool();
    RampBufferItemPool(const RampBufferItemPool&) = delete;
    RampBufferItemPool& operator=(const RampBufferItemPool&) = delete;

    // The top free item, or null.
    RampBufferItem* get();
    void release(RampBufferItem* item);
    unsigned available() const { return _free.count(); }
    // The fewest free items since the last read; the read restarts it.
    unsigned lowWaterMark() const;

private:
    // Stored as groups of six.
    struct Group {
        RampBufferItem items[6];
    };
    Group _storage[SIZE / 6];
    LinkedListStackTemplated<RampBufferItem> _free;
    mutable unsigned _lowWaterMark = SIZE;
};

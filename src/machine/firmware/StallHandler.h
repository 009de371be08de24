// The base of objects that watch axes for stalls. Under emulation no axis
// ever stalls: a handler only remembers which axes it watches, and a wait
// on a stall answers at once.
#pragma once

#include "machine/firmware/Axis.h"
#include "machine/firmware/LinkedListItem.h"
#include "machine/stream/Point.h"

class StallHandler : public LinkedListItem {
public:
    // Stops watching every axis and the aux roller.
    ~StallHandler() override;

    virtual void stallAlert(Axis, HB2::Point<int>) {}
    // The aux roller lost the board; an axis works against a high load.
    virtual void auxStallAlert(int, int) {}
    virtual void overloadAlert(Axis) {}

    void _enableStall(Axis axis);
    // AXIS_ALL stops watching the four axes (not the aux roller).
    void _disableStall(Axis axis);
    void _enableAuxStall() { _auxStall = true; }
    void _disableAuxStall() { _auxStall = false; }
    // 0 when the axis is watched, 2 when it is not.
    int _waitOnStall(Axis axis, unsigned short timeout);
    void _clearStall(Axis, bool) {}

    bool watchesStall(Axis axis) const;
    bool watchesAuxStall() const { return _auxStall; }

private:
    bool _stall[AXIS_COUNT] = {};
    bool _auxStall = false;
};

/*
 * Keeps one watch flag per axis, which _waitOnStall() turns into its answer; the destructor clears
 * the aux flag separately because AXIS_ALL covers only the per-axis flags.
 */
#include "machine/firmware/StallHandler.h"

StallHandler::~StallHandler()
{
    _disableStall(AXIS_ALL);
    _disableAuxStall();
}

void StallHandler::_enableStall(Axis axis)
{
    if (isAxis(axis))
        _stall[axis] = true;
}

void StallHandler::_disableStall(Axis axis)
{
    if (axis == AXIS_ALL) {
        for (bool& s : _stall)
            s = false;
    } else if (isAxis(axis)) {
        _stall[axis] = false;
    }
}

int StallHandler::_waitOnStall(Axis axis, unsigned short)
{
    return watchesStall(axis) ? 0 : 2;
}

bool StallHandler::watchesStall(Axis axis) const { return isAxis(axis) && _stall[axis]; }

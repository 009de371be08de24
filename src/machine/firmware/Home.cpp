/*
 * Answers homing requests from the shared home point: a zero component is accepted as homed
 * without motion, while a non-zero one sends the head to the stored point through _moveHome.
 */
#include "machine/firmware/Home.h"

#include "machine/firmware/FirmwarePoint.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/Motion.h"

bool Home::homeAxis(Axis axis, bool force)
{
    if (!_motion || !isAxis(axis))
        return false;
    int& home = HB2::axisOf(_homePoint, axis);
    if (force || home == 0) {
        home = 0;
        // Z is handled before any other axis, and the recursion stops there because the call for Z
        // skips this branch.
        if (axis != AXIS_Z)
            homeAxis(AXIS_Z, false);
        home = 0;
        return true;
    }
    _moveHome(axis);
    return true;
}

bool Home::homeAll(bool force)
{
    if (force)
        _homePoint = {};
    bool ok = homeAxis(AXIS_Z, force);
    if (ok)
        ok = homeAxis(AXIS_Y, force);
    return ok;
}

bool Home::isHomeFound(Axis axis)
{
    if (isAxis(axis))
        return HB2::axisOf(_homePoint, axis) != 0;
    return _homePoint.y != 0 && _homePoint.z != 0;
}

void Home::clearHome(Axis axis)
{
    if (isAxis(axis))
        HB2::axisOf(_homePoint, axis) = 0;
    else
        _homePoint = {};
}

void Home::stallAlert(Axis axis, HB2::Point<int> point)
{
    if (!isAxis(axis))
        return;
    int at = HB2::axisOf(point, axis);
    // A stall at count 0 is stored as 1, since 0 is what stallPosition gives when no stall was
    // recorded.
    _stallPos[axis] = at != 0 ? at : 1;
}

int Home::stallPosition(Axis axis) const { return isAxis(axis) ? _stallPos[axis] : 0; }

bool Home::_tryHome(Axis axis)
{
    if (isAxis(axis))
        HB2::axisOf(_homePoint, axis) = 0;
    return false;
}

bool Home::_moveHome(Axis)
{
    // The axis argument plays no part; the whole stored point is the target.
    return _motion && _motion->moveToPoint(_homePoint, Machine::SEARCH_NORMAL, Motion::FLUSH_WAIT_AUX_FLAG);
}

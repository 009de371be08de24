#include "machine/firmware/ServoDummy.h"

#include "machine/firmware/FirmwarePoint.h"

bool ServoDummy::setEnabled(bool on)
{
    bool previous = _enabled;
    _enabled = on;
    return previous;
}

void ServoDummy::resetCurrentServoPosition(Axis axis, int counts)
{
    if (axis >= AXIS_W && axis <= AXIS_Z)
        HB2::axisOf(_position, axis) = counts;
}

void ServoDummy::updateState(const ServoPoint& point)
{
    _step = {point.pos.w - _position.w, point.pos.x - _position.x, point.pos.y - _position.y,
             point.pos.z - _position.z};
    _position = point.pos;
    _flags = point.flags;
    _inMotion = !(point.flags & ServoPoint::FLAG_STOP);
}

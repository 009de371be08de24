// The newer-line machine's axes, in the order of a four-axis point's
// components. Stall handling also takes AXIS_ALL, the settings record
// AXIS_NONE for a field that is not per axis.
#pragma once

enum Axis : int {
    AXIS_W = 0,
    AXIS_X = 1,
    AXIS_Y = 2,
    AXIS_Z = 3,
    AXIS_ALL = 4,
    AXIS_NONE = 5,
};

constexpr int AXIS_COUNT = 4;

// One of the four axes, not AXIS_ALL or AXIS_NONE.
inline bool isAxis(Axis axis)
{
    return axis >= AXIS_W && axis <= AXIS_Z;
}

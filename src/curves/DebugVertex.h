// One point of a diagnostic drawing: a tool-path point with its depth in z.
#pragma once

#include "geometry/Point3d.h"

struct DebugVertex {
    DebugVertex() = default;
    DebugVertex(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    TykMath::Point3d asPoint() const { return TykMath::Point3d(x, y, z); }

    float x = 0;
    float y = 0;
    float z = 0;
};

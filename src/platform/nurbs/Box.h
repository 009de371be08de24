// An axis-aligned box of the curve kernel layer; empty until the first point.
#pragma once

#include "platform/nurbs/Vec3.h"

#include <algorithm>

namespace nurbs {

struct Box {
    Vec3 min;
    Vec3 max;
    bool empty = true;

    void add(const Vec3& p)
    {
        if (empty) {
            min = max = p;
            empty = false;
            return;
        }
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void add(const Box& b)
    {
        if (!b.empty) {
            add(b.min);
            add(b.max);
        }
    }
    // True when this box lies inside the other, each side allowed to stick out by tolerance.
    bool isInside(const Box& other, double tolerance) const
    {
        if (empty || other.empty)
            return false;
        return min.x >= other.min.x - tolerance && min.y >= other.min.y - tolerance &&
               min.z >= other.min.z - tolerance && max.x <= other.max.x + tolerance &&
               max.y <= other.max.y + tolerance && max.z <= other.max.z + tolerance;
    }
};

} // namespace nurbs

// A walker over a raster path's steps, reading them in the plain frame or in
// one mirrored about the start point.
#pragma once

#include "geometry/Path.h"

class PathIterator {
public:
    enum Direction { Plain = 0, MirrorX = 1, MirrorY = 2, MirrorXY = 3 };

    struct Delta {
        int dx;
        int dy;
        double length;
    };

    PathIterator(const Path* path, int direction);
    PathIterator(const Path& path, int direction) : PathIterator(&path, direction) {}
    PathIterator(const PathIterator&) = default;
    PathIterator& operator=(const PathIterator&) = default;

    // The step table of a direction, indexed by step code; unknown directions read plain.
    static const Delta* deltaArray(int direction);

    // The path's direction at the step index, in [0, 2π).
    double arcTangent() const;

    const Path* path;
    const Delta* table;
    int direction;
    int index = 0;
    double travelled = 0.0; // grid units; divide by the path's scale for world units
};

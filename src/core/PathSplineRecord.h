// The record form of a carving's spline outline inside the carving record:
// flags, scale, origin and size, then the point string (no head of its own).
#pragma once

class Fio;
class PathSpline;

class PathSplineRecord {
public:
    enum Flag : unsigned int { Closed = 1, HasZ = 2 };

    static bool save(Fio* fio, const PathSpline& spline);
    // Errors go to the Fio's first-error text; on failure the spline may be
    // partly filled and is to be discarded.
    static bool load(Fio* fio, PathSpline* spline);
};

// Vectorizing: the footprint of a rendered relief traced into raster
// outlines, cleaned with polygon unions, with holes and the islands inside
// them above a minimum size, each outline freed of U-turn spurs and thinned
// by Douglas-Peucker. Board::vectorize runs it on a relief rendered alone.
#pragma once

#include "geometry/PathList.h"

#include <QList>
#include <QPointF>

class Path;

namespace Vectorize {

// The switches, in inches, read from the environment on every call:
// "HB_OUTLINE_MIN_HOLE_IN" (smallest hole or island, both ways; 0.1875),
// "HB_OUTLINE_SIMPLIFY_IN" (simplification tolerance; 0.005) and
// "HB_OUTLINE_TRACE_DBG" (set: log the simplification of long outlines).
struct Settings {
    double minHoleInches = 0.1875;
    double simplifyInches = 0.005;
    bool traceDebug = false;
    static Settings fromEnvironment();
};

// What the clean-up of one outline removed.
struct Removed {
    int spurs = 0;
    int dropped = 0;
};

// The corners of a raster outline: its first and last grid point and every
// grid point where the direction of the chain changes.
QList<QPointF> corners(const Path& path);
// The shoelace sum over the corners, the last closed to the first (half of
// it: the enclosed area, by its sign the outline's turning sense).
double signedArea(const Path& path);

// Takes U-turn spurs (both legs at least 1e-9, turning back by a cosine of
// -0.7 or less, the shorter leg at most 2.5 units) off the outline, in at
// most eight passes; a new path the caller owns, or null when none was found.
Path* removeSpurs(const Path& path, int* removed);
// Douglas-Peucker with the tolerance in units: a new path the caller owns,
// or null when the outline is too short or fewer than three corners stay.
Path* simplify(const Path& path, double tolerance, int* dropped, bool traceDebug);

// The clean-up of traced outlines at `unitsPerInch`: united (the traced
// paths themselves when that leaves nothing), with `holes` the holes and
// islands added, then each outline freed of spurs and simplified. The result
// owns its paths (the traced list's own when nothing was united).
PathList cleanOutlines(const PathList& traced, double unitsPerInch, bool holes, const Settings& settings);
// The outlines of the non-zero cells of a w x h grid of heights lying at
// (x0, y0) board units: the footprint traced with a margin of one cell,
// cleaned up as above.
PathList traceRelief(const float* heights, int w, int h, int x0, int y0, double unitsPerInch, bool holes,
                     const Settings& settings);

} // namespace Vectorize

// One run of points the fill-resolving SVG reader laid down as carvings, kept
// so that the outlines can be written out again as a plain SVG file.
#pragma once

#include "geometry/Point2d.h"

#include <QList>

struct ResolvedRun {
    // Board units; closed: the last point repeats the first.
    QList<TykMath::Point2d> points;
    // Bezier handles as offsets from their point; (0, 0) at corners.
    QList<TykMath::Point2d> handlesIn;
    QList<TykMath::Point2d> handlesOut;
    // 1 for a corner, 0 for a smooth point.
    QList<unsigned char> corners;
};

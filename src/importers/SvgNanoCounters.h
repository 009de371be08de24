// Totals of the fill-resolving SVG reader since the program started, written
// only to the log: where the time of a large traced drawing goes and how the
// centre-line collapse fares. Never reset.
#pragma once

#include <QtGlobal>

struct SvgNanoCounters {
    qint64 rawPoints = 0;
    qint64 contours = 0;
    qint64 keptPoints = 0;
    // Nanoseconds: one contour takes far less than a millisecond, so whole
    // milliseconds per call would add up to nothing.
    qint64 extractNs = 0;
    qint64 thinNs = 0;
    qint64 decimateNs = 0;
    qint64 carvingNs = 0;
    int centreTried = 0;
    int centreCollapsed = 0;
    int centreNotThin = 0;
    int centreUnpaired = 0;

    // The process's totals (the reader runs on the GUI thread only).
    static SvgNanoCounters& totals();
};

// Clean-up of imported or generated reliefs: the magic wand, the background
// plate a relief stands on, removal of selected cells and smoothing of the
// outline a removal leaves. Selections are byte masks, changes new patterns.
#pragma once

#include "patterns/Pattern.h"

#include <QList>

class PatternCleanup {
public:
    // Every operation reports through `ok` (when given) whether it had the
    // memory it needed. Without it the answer is an empty mask or the
    // unchanged pattern sharing the source's body, and `ok` is false; any
    // other outcome, the quiet ones below included, sets it true.

    // The cells of similar height to the seed cell: within tolerance x peak
    // of the seed's height, joined to it by edges when contiguous.
    static QList<unsigned char> wand(const Pattern& pattern, int x, int y, double tolerance, bool contiguous,
                                     bool* ok = nullptr);
    // The plate the relief stands on: cells at most tolerance x peak above the
    // median height of the border ring, joined to the border by edges.
    static QList<unsigned char> background(const Pattern& pattern, double tolerance, double* level,
                                           bool* ok = nullptr);
    // A new pattern without the selected cells; a level above 0 then sinks the
    // rest by it while keeping the peak where it was.
    static Pattern remove(const Pattern& pattern, const QList<unsigned char>& mask, double level,
                          bool* ok = nullptr);
    // A new pattern whose outline follows the half-way line of the blurred
    // coverage, with heights along it moved toward their local mean.
    static Pattern smoothEdges(const Pattern& pattern, int radius, bool* ok = nullptr);

    // The largest height of a grid, or 0 when none is above 0.
    static float peak(const float* grid, long long cells);
    // Four running-sum passes (rows, columns, rows, columns) of radius r over
    // a w x h grid in place; scratch is a second grid of the same size.
    static void boxBlur(float* grid, float* scratch, int w, int h, int r);
};

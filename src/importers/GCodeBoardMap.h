// Where a point of a G-code file lands on the board made from it: X shifted,
// Y mirrored (the file's largest Y becomes the smallest board Y), both so
// that the file's extent begins one margin in from the board's edges.
#pragma once

#include "importers/GCodeStats.h"

struct GCodeBoardMap {
    GCodeBoardMap(const GCodeStats& stats, double margin) : minX(stats.minX), maxY(stats.maxY), margin(margin)
    {}
    double x(double fileX) const { return fileX - minX + margin; }
    double y(double fileY) const { return maxY + margin - fileY; }

    double minX, maxY, margin;
};

// One piece of a cutting path read back from G-code: a straight line or a
// circular arc from the end of the piece before (or the path's start) to its
// own end, in board inches.
#pragma once

#include <cstdint>

struct GCodeSegment {
    enum TypeEnum : int32_t { Line = 0, Arc = 1 };

    double x = 0, y = 0;             // end point
    double centerX = 0, centerY = 0; // arc centre; 0, 0 for a line
    int32_t type = Line;
    // The arc came from a counter-clockwise move of the file (whose Y runs
    // the other way from the board's); false for lines and clockwise arcs.
    bool ccw = false;
};

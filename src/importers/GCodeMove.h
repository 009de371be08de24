// One move of a G-code program as the import sees it: a straight or circular
// move in absolute inches, with the feed, tool and line it belongs to and
// whether it ends in the material.
#pragma once

#include <cstdint>

struct GCodeMove {
    enum TypeEnum : int32_t { Rapid = 0, Straight = 1, Clockwise = 2, CounterClockwise = 3 };

    int32_t type = Rapid;
    double startX = 0, startY = 0, startZ = 0;
    double endX = 0, endY = 0, endZ = 0;
    // Absolute; 0, 0 for rapid and straight moves. Arcs lie in the XY plane
    // only, Z running from startZ to endZ along them.
    double centerX = 0, centerY = 0;
    double feed = 0;    // inches per minute
    double spindle = 0; // the last S number
    int32_t tool = -1;  // -1 before any T word
    bool cutting = false;
    int32_t line = 0; // counted from 1; the largest 32-bit value for every later line

    bool isFeed() const { return type != Rapid; }
};

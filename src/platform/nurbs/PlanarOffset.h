// Our own offset of one closed loop in its xy plane: each piece offset on its own (lines and
// circular arcs exactly, other curves by cubics), round arcs (or, for sharp corners, mitres of the
// offsets carried on along their end tangents) about the corners that open, and what
// comes nearer the loop than the distance cut away at the self-crossings. It checks its answer and
// declines whatever it is not sure of, so that the kernel's offset can run instead: a slow offset
// is better than a wrong one.
#pragma once

#include "platform/nurbs/Spline.h"

#include <vector>

namespace nurbs {

class PlanarOffset {
public:
    // Offsets the closed chain (pieces head to tail, counter-clockwise when ccw) by value, a
    // positive value growing the area it bounds, with round corners or with sharp ones (a corner that
    // opens is mitred; one whose tangents meet only far out is declined). Each resulting loop goes to loops as
    // pieces head to tail, running the chain's way round (a hole that opens in a grown outline runs the other
    // way). True with no loops: the loop shrank away. False: the chain is not one this offset handles, or its
    // answer failed its own check; loops is then empty.
    static bool offsetLoop(const std::vector<Spline>& chain, bool ccw, double value, bool roundCorners,
                           std::vector<std::vector<Spline>>& loops);
};

} // namespace nurbs

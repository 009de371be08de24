// Offsets of chains of splines at a fixed distance to one side, for outlines and sweep paths.
#pragma once

#include "platform/nurbs/Spline.h"

#include <vector>

namespace nurbs {

class OffsetBuilder {
public:
    enum Corner { Sharp = 0, Round = 1 };

    // Offsets one chain (curves head to tail) by distance: towardNormal offsets to the side of
    // the side normal (T.y, -T.x, 0) of the travel direction (outward for a counter-clockwise
    // loop), otherwise to the other side; a negative distance offsets to the opposite side. A
    // closed chain gives the clean offset loops; an open chain gives one raw offset piece per
    // curve, which the caller chains. An empty result is the failure answer.
    static std::vector<Spline> offsetChain(const std::vector<Spline>& chain, bool towardNormal, Corner corner,
                                           double distance);
    // One curve's raw offset piece (approximated to about 1e-4); invalid on failure.
    static Spline offsetCurve(const Spline& s, double signedDistance);

    // The kernel's planar offset of one closed loop by value (positive grows the area it
    // bounds): the pieces of each resulting loop, head to tail, in the kernel's sense. False when
    // the kernel failed.
    static bool kernelOffset(const std::vector<Spline>& chain, Corner corner, double value,
                             std::vector<std::vector<Spline>>& loops);

private:
    // False when the planar offset could not be computed; true with no pieces when the loop
    // shrank away.
    static bool closedOffset(const std::vector<Spline>& chain, double sign, Corner corner, double distance,
                             std::vector<Spline>& out);
};

} // namespace nurbs

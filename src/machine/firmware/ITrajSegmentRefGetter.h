// How the velocity planner walks the queued segments in order.
#pragma once

#include "machine/firmware/TrajSegment.h"

class ITrajSegmentRefGetter {
public:
    virtual ~ITrajSegmentRefGetter() = default;
    // The segment after `segment`, the first queued one for
    // TrajSegmentRef::Null; the empty reference when none is queued.
    virtual TrajSegmentRef nextSegment(const TrajSegmentRef& segment) = 0;
};

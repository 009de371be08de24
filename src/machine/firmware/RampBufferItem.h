// A planned point of the velocity planner: where one servo tick ends on its
// segment, kept in time order in a doubly linked list.
#pragma once

#include "machine/firmware/LinkedListItem.h"
#include "machine/firmware/TrajSegment.h"
#include "machine/stream/Point.h"

struct RampBufferPoint {
    TrajSegmentRef segment;
    HB2::Point<float> pos; // normalized counts
    float travelled = 0;   // distance already covered along the segment
    float velocity = 0;    // counts moved in the tick that reached the point
};

class RampBufferItem : public LinkedListItem {
public:
    RampBufferPoint point;
    HB2::Point<float> step; // from the previous point

    // The backward link of the time-ordered list (the forward one is the
    // item's own link).
    RampBufferItem* getPrev() const { return _prev; }
    void setPrev(RampBufferItem* prev) { _prev = prev; }

private:
    RampBufferItem* _prev = nullptr;
};

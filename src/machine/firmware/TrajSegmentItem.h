// A trajectory segment as the segment pool holds it: numbered, with a link
// for the free stack and the segment lists.
#pragma once

#include "machine/firmware/LinkedListItem.h"
#include "machine/firmware/TrajSegment.h"

class TrajSegmentItem : public TrajSegment, public LinkedListItem {
public:
    unsigned number() const { return _number; }
    TrajSegmentItem* asItem() override { return this; }

private:
    friend class TrajSegmentItemPool;
    unsigned _number = 0;
};

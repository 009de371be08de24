// A piece taken out of its parent: undo puts it back after the sibling
// before it (or first), redo takes it out again.
#pragma once

#include "slicer/StlUndoEvent.h"

class StlSliceItem;

class StlDeleteEvent : public StlUndoEvent {
public:
    StlDeleteEvent(StlSliceItem* item, StlSliceItem* parent, StlSliceItem* before, bool endsStep)
        : StlUndoEvent(endsStep), item(item), parent(parent), before(before)
    {}
    // Owns the item while it is out of the tree.
    ~StlDeleteEvent() override;
    void undo() override;
    void redo() override;

    StlSliceItem* item;
    StlSliceItem* parent;
    StlSliceItem* before;
};

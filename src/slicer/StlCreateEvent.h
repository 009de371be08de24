// A piece added under a parent: undo takes it out, redo puts it back after
// the sibling it followed (a slice) or first.
#pragma once

#include "slicer/StlUndoEvent.h"

class StlSliceItem;

class StlCreateEvent : public StlUndoEvent {
public:
    StlCreateEvent(StlSliceItem* item, StlSliceItem* parent, StlSliceItem* after, bool endsStep)
        : StlUndoEvent(endsStep), item(item), parent(parent), after(after)
    {}
    // Owns the item while it is taken back.
    ~StlCreateEvent() override;
    void undo() override;
    void redo() override;

    StlSliceItem* item;
    StlSliceItem* parent;
    StlSliceItem* after;
};

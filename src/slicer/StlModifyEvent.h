// A piece whose data was replaced (its mesh and kind): undo and redo swap the
// data and refresh the text and icon, leaving flags and expansion alone.
#pragma once

#include "slicer/StlUndoEvent.h"

class StlSliceData;
class StlSliceItem;

class StlModifyEvent : public StlUndoEvent {
public:
    StlModifyEvent(StlSliceItem* item, StlSliceData* oldData, StlSliceData* newData, bool endsStep)
        : StlUndoEvent(endsStep), item(item), oldData(oldData), newData(newData)
    {}
    // Owns whichever data the item does not hold.
    ~StlModifyEvent() override;
    void undo() override;
    void redo() override;
    void refresh();

    StlSliceItem* item;
    StlSliceData* oldData;
    StlSliceData* newData;
};

// A piece given a new name.
#pragma once

#include "slicer/StlUndoEvent.h"

#include <QString>

class StlSliceItem;

class StlRenameEvent : public StlUndoEvent {
public:
    StlRenameEvent(StlSliceItem* item, const QString& oldName, const QString& newName, bool endsStep)
        : StlUndoEvent(endsStep), item(item), oldName(oldName), newName(newName)
    {}
    void undo() override;
    void redo() override;

    // Not owned: nothing here deletes it, so the item must still exist whenever the event is
    // undone or redone.
    StlSliceItem* item;
    QString oldName;
    QString newName;
};

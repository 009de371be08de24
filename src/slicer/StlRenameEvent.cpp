/*
 * Undoes and redoes a rename by passing stored names to setName.
 */
#include "slicer/StlRenameEvent.h"

#include "slicer/StlSliceItem.h"

void StlRenameEvent::undo()
{
    item->setName(oldName);
}

void StlRenameEvent::redo()
{
    item->setName(newName);
}

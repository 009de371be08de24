/*
 * Moves a piece in and out through StlTreeEdit, deleting it only if destroyed while undone.
 */
#include "slicer/StlCreateEvent.h"

#include "slicer/StlSliceItem.h"
#include "slicer/StlTreeEdit.h"

StlCreateEvent::~StlCreateEvent()
{
    if (undone)
        delete item;
}

void StlCreateEvent::undo()
{
    StlTreeEdit::takeOut(parent, item);
}

void StlCreateEvent::redo()
{
    StlTreeEdit::insertAfter(parent, item, after);
}

/*
 * Reverses StlCreateEvent: undo inserts and redo removes, so the destructor deletes the piece
 * unless undone.
 */
#include "slicer/StlDeleteEvent.h"

#include "slicer/StlSliceItem.h"
#include "slicer/StlTreeEdit.h"

StlDeleteEvent::~StlDeleteEvent()
{
    if (!undone)
        delete item;
}

void StlDeleteEvent::undo()
{
    StlTreeEdit::insertAfter(parent, item, before);
}

void StlDeleteEvent::redo()
{
    StlTreeEdit::takeOut(parent, item);
}

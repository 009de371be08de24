// The interface of an object whose changes can be undone.
#include "core/UndoTarget.h"

#include "core/Undo.h"

UndoTarget::~UndoTarget()
{
    if (eventCount != 0)
        Undo::forgetTarget(this);
}

void UndoTarget::finalize(UndoEvent*, bool) {}

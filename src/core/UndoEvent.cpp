// One recorded change of a document.
#include "core/UndoEvent.h"

#include "core/UndoTarget.h"

UndoEvent::UndoEvent(UndoTarget* target_, int code_) : target(target_), code(code_)
{
    if (target)
        ++target->eventCount;
}

UndoEvent::~UndoEvent()
{
    if (target)
        --target->eventCount;
}

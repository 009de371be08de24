// The target side of an undo history, whose own check points name it as their
// target and undo and redo as no-ops. Kept apart from Undo so that Undo's
// undo(to, dropRedo) hides this overload: history.undo(event, ...) with an
// event pointer must undo the history back to that event, not reach this.
#pragma once

#include "core/UndoTarget.h"

class UndoHistoryTarget : public UndoTarget {
public:
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual" // Undo hides it on purpose, as said above
    bool undo(UndoEvent*, bool) override { return true; }
#pragma GCC diagnostic pop
};

// The interface of an object whose changes can be undone: boards, carvings,
// vertices, constraints, cuts and the histories themselves.
#pragma once

class UndoEvent;

class UndoTarget {
public:
    UndoTarget() = default;
    UndoTarget(const UndoTarget&) = delete;
    UndoTarget& operator=(const UndoTarget&) = delete;

    // A target that still has events in some history is forgotten by every
    // history, so none keeps a dangling pointer to it.
    virtual ~UndoTarget();

    // Reverses (redo false) or applies again (redo true) the recorded change;
    // false when that failed.
    virtual bool undo(UndoEvent* event, bool redo) = 0;

    // Called once when a history drops the event for good. `undone` says the
    // event lay in the undone part; the target releases what the event kept
    // alive (an object removed by a done event, or created by an undone one).
    virtual void finalize(UndoEvent* event, bool undone);

    // Live events whose target is this object.
    int eventCount = 0;
};

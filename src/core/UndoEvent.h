// One recorded change of a document: the object it belongs to and the kind of
// change, chosen by that object's class.
#pragma once

class UndoTarget;

class UndoEvent {
public:
    // A non-null target counts the event among its live events.
    UndoEvent(UndoTarget* target, int code);
    UndoEvent(const UndoEvent&) = delete;
    UndoEvent& operator=(const UndoEvent&) = delete;
    virtual ~UndoEvent();

    // Null once the target was forgotten; such an event is skipped by undo and redo.
    UndoTarget* target;
    int code;
};

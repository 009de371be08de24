// Makes a workspace undo event of any class from its record, or returns the one read before
// under the same tag.
#pragma once

class DXFUndoEvent;
class Fio;

class DXFUndoEventLoader {
public:
    // Null on failure: a partly read event is destroyed without the item it refers to (items
    // belong to the reader of the workspace). *fresh tells whether the event is new.
    static DXFUndoEvent* load(Fio* fio, bool* fresh = nullptr);
    // Unhooks an event this loader registered and its caller then destroyed.
    static void forget(Fio* fio, DXFUndoEvent* event);
};

// One recorded change of the slicing wizard's piece tree; a run of them up
// to one with endsStep set is one user step of the slice history.
#pragma once

class StlUndoEvent {
public:
    explicit StlUndoEvent(bool endsStep) : endsStep(endsStep) {}
    virtual ~StlUndoEvent();
    StlUndoEvent(const StlUndoEvent&) = delete;
    StlUndoEvent& operator=(const StlUndoEvent&) = delete;

    virtual void undo() = 0;
    virtual void redo() = 0;

    // True while the change is taken back.
    bool undone = false;
    // The last event of one user step.
    bool endsStep = false;
};

// One recorded change of the workspace. A user edit is a step: a run of events whose last has
// the step-end flag set; undo and redo walk whole steps.
#pragma once

class DXFUndoEvent {
public:
    explicit DXFUndoEvent(bool stepEnd = true) : _stepEnd(stepEnd) {}
    DXFUndoEvent(const DXFUndoEvent&) = delete;
    DXFUndoEvent& operator=(const DXFUndoEvent&) = delete;
    virtual ~DXFUndoEvent() = default;

    virtual void execUndo() = 0;
    virtual void execRedo() = 0;

    bool isUndone() const { return _undone; }
    void setUndone(bool undone) { _undone = undone; }
    bool isStepEnd() const { return _stepEnd; }

protected:
    // True while the change is undone.
    bool _undone = false;
    bool _stepEnd = true;
};

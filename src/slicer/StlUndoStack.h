// The slicing wizard's history of piece-tree changes, bound to its undo and
// redo buttons; undo and redo go one user step at a time.
#pragma once

#include <QList>

#include <functional>

class QAbstractButton;
class StlUndoEvent;

class StlUndoStack {
public:
    // Both buttons start disabled; either may be null.
    StlUndoStack(QAbstractButton* undoButton, QAbstractButton* redoButton);
    ~StlUndoStack();
    StlUndoStack(const StlUndoStack&) = delete;
    StlUndoStack& operator=(const StlUndoStack&) = delete;

    // Drops (and frees) the undone events, then appends the event (owned).
    void push(StlUndoEvent* event);
    void undo();
    void redo();
    // Frees every event.
    void clear();

    int position() const { return m_position; }
    int count() const { return int(m_events.size()); }
    const QList<StlUndoEvent*>& events() const { return m_events; }

    // Runs after every undo and redo (the wizard resets its current piece and views).
    std::function<void()> afterChange;

private:
    void _updateButtons();

    QAbstractButton* m_undo;
    QAbstractButton* m_redo;
    QList<StlUndoEvent*> m_events;
    int m_position = 0;
};

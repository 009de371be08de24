// The start of a multi-step figure edit in the board's undo history: a refused
// edit returns the history to it, so nothing of the attempt remains.
#pragma once

class Undo;
class UndoEvent;

class EditCheckPoint {
public:
    // Marks the present end of the history (nothing is marked without one).
    explicit EditCheckPoint(Undo* history);

    // Undoes everything recorded since the mark. Returns false so that a
    // failing edit can end with `return cp.rollBack();`.
    bool rollBack();

private:
    Undo* m_history;
    UndoEvent* m_mark = nullptr;
    int m_position = 0;
};

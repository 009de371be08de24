// A multi-step edit of a figure that can always go back to where it began. It
// records into the board's history when the edit is undoable and there is one;
// otherwise into a scratch history of its own, which is dropped (keeping the
// changes) when the edit ends, so a failed step still rolls back completely.
#pragma once

#include <memory>

class Undo;
class UndoEvent;

class FigureEdit {
public:
    FigureEdit(Undo* boardHistory, bool undoable);
    FigureEdit(const FigureEdit&) = delete;
    FigureEdit& operator=(const FigureEdit&) = delete;
    ~FigureEdit();

    // Where the steps of the edit record their events.
    Undo* history() const { return rec; }
    // Undoes every step recorded since the edit began and drops them; answers
    // false so that callers can return it.
    bool rollback();
    // The history of the innermost edit under way, or null: while an edit
    // runs, the steps it is made of record there (Vertex::history).
    static Undo* activeHistory();

private:
    std::unique_ptr<Undo> scratch;
    Undo* rec = nullptr;
    UndoEvent* mark = nullptr;
    FigureEdit* outer = nullptr;
};

// Multi-step figure edits with a check point to go back to.
#include "constraints/FigureEdit.h"

#include "core/Undo.h"

namespace {
// GUI thread only, like every figure edit.
FigureEdit* innermost = nullptr;
} // namespace

Undo* FigureEdit::activeHistory()
{
    return innermost ? innermost->history() : nullptr;
}

FigureEdit::FigureEdit(Undo* boardHistory, bool undoable)
{
    if (undoable && boardHistory) {
        rec = boardHistory;
    } else {
        scratch = std::make_unique<Undo>(1000);
        rec = scratch.get();
    }
    mark = rec->checkPoint(QString());
    outer = innermost;
    innermost = this;
}

FigureEdit::~FigureEdit()
{
    innermost = outer;
}

bool FigureEdit::rollback()
{
    rec->undo(mark, true);
    return false;
}

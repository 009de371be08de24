// The edit commands of the menu, the ribbon and the tool bars: each runs the
// matching operation of the active board view's editor, which names its own
// undo step. Without an active editing view nothing happens.
#include "mainwindow/MainForm.h"

#include "editor/BoardEditor.h"

namespace {

BoardEditor* activeEditor(const MainForm* form)
{
    return qobject_cast<BoardEditor*>(form->activeWin());
}

} // namespace

// ---- Edit commands ----

void MainForm::editUndo()
{
    if (BoardEditor* view = activeEditor(this))
        view->editUndo();
}

void MainForm::editRedo()
{
    if (BoardEditor* view = activeEditor(this))
        view->editRedo();
}

void MainForm::editCopy()
{
    if (BoardEditor* view = activeEditor(this))
        view->editCopy();
}

void MainForm::editCut()
{
    if (BoardEditor* view = activeEditor(this))
        view->editCut();
}

void MainForm::editPaste()
{
    if (BoardEditor* view = activeEditor(this))
        view->editPaste();
}

void MainForm::editDuplicate()
{
    if (BoardEditor* view = activeEditor(this))
        view->editDuplicate();
}

void MainForm::editDelete()
{
    if (BoardEditor* view = activeEditor(this))
        view->editDelete();
}

void MainForm::editSelectAll()
{
    if (BoardEditor* view = activeEditor(this))
        view->editSelectAll();
}

void MainForm::editText()
{
    if (BoardEditor* view = activeEditor(this))
        view->editText();
}

void MainForm::groupCarvings()
{
    if (BoardEditor* view = activeEditor(this))
        view->makeGroup();
}

void MainForm::groupCarvingsAction_activated()
{
    groupCarvings();
}

void MainForm::ungroupCarvings()
{
    if (BoardEditor* view = activeEditor(this))
        view->ungroup();
}

void MainForm::ungroupCarvingsAction_activated()
{
    ungroupCarvings();
}

void MainForm::groupAnchorActivated()
{
    if (BoardEditor* view = activeEditor(this))
        view->anchorGroup();
}

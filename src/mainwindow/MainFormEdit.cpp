// The edit commands of the menu, the ribbon and the tool bars: each runs the
// matching operation of the active board view's editor, which names its own
// undo step. Without an active editing view nothing happens.
#include "mainwindow/MainForm.h"

#include "editor/BoardEditor.h"

namespace {

// Runs one operation of the active view's editor, if there is one.
void onActiveEditor(const MainForm* form, void (BoardEditor::*operation)())
{
    if (auto* view = qobject_cast<BoardEditor*>(form->activeWin()))
        (view->*operation)();
}

} // namespace

// ---- Edit commands ----

void MainForm::editUndo()
{
    onActiveEditor(this, &BoardEditor::editUndo);
}

void MainForm::editRedo()
{
    onActiveEditor(this, &BoardEditor::editRedo);
}

void MainForm::editCopy()
{
    onActiveEditor(this, &BoardEditor::editCopy);
}

void MainForm::editCut()
{
    onActiveEditor(this, &BoardEditor::editCut);
}

void MainForm::editPaste()
{
    onActiveEditor(this, &BoardEditor::editPaste);
}

void MainForm::editDuplicate()
{
    onActiveEditor(this, &BoardEditor::editDuplicate);
}

void MainForm::editDelete()
{
    onActiveEditor(this, &BoardEditor::editDelete);
}

void MainForm::editSelectAll()
{
    onActiveEditor(this, &BoardEditor::editSelectAll);
}

void MainForm::editText()
{
    onActiveEditor(this, &BoardEditor::editText);
}

void MainForm::groupCarvings()
{
    onActiveEditor(this, &BoardEditor::makeGroup);
}

void MainForm::groupCarvingsAction_activated()
{
    groupCarvings();
}

void MainForm::ungroupCarvings()
{
    onActiveEditor(this, &BoardEditor::ungroup);
}

void MainForm::ungroupCarvingsAction_activated()
{
    ungroupCarvings();
}

void MainForm::groupAnchorActivated()
{
    onActiveEditor(this, &BoardEditor::anchorGroup);
}

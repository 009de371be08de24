// The edit commands of the menu, the ribbon and the tool bars: each runs the
// matching operation of the active board view's editor, which names its own
// undo step. Without an active editing view nothing happens.
#include "mainwindow/ImportController.h"
#include "mainwindow/MainForm.h"

#include "editor/BoardEditor.h"
#include "board/Board.h"
#include "geometry/PathList.h"
#include "render/Vectorize.h"
#include "mainwindow/OperationDialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Runs one operation of the active view's editor, if there is one.
template <typename Result, typename... Params, typename... Args>
void onActiveEditor(const MainForm* form, Result (BoardEditor::*operation)(Params...), Args... args)
{
    if (auto* view = qobject_cast<BoardEditor*>(form->activeWin()))
        (view->*operation)(args...);
}

// What the Board Setup page shows of a board's size: its unit and its
// lengths in board units.
struct SetupSize {
    int measureSystem = -1, width = 0, height = 0, depth = 0;
    bool operator==(const SetupSize&) const = default;
};

SetupSize setupSize(const Board* board)
{
    if (!board)
        return {};
    return {int(board->measureSystem), board->faceWidthUnits(0), board->faceHeightUnits(0), board->faceDepthUnits(0)};
}

// Undo or redo in the active editor. An undone or redone resize gives the
// board another size or unit (and the skin another number): the Board Setup
// page then shows the board as it is, as after Apply (its size part alone: the
// whole page's refresh would also bring a laser board's ribbon to its Laser
// page), rather than offer the old size in the old unit.
void undoOrRedo(MainForm* form, void (BoardEditor::*operation)())
{
    BoardWin* view = form->activeWin();
    Board* board = view ? view->board() : nullptr;
    const SetupSize before = setupSize(board);
    onActiveEditor(form, operation);
    if (board && form->activeWin() == view && setupSize(board) != before) {
        form->showBoardSize(board);
        form->setFinishControls(board);
        // The tool bar's units and the skin's shading follow, as after Apply.
        form->updateBoardOptions(view);
    }
}

} // namespace

// ---- Edit commands ----

void MainForm::editUndo()
{
    undoOrRedo(this, &BoardEditor::editUndo);
}

void MainForm::editRedo()
{
    undoOrRedo(this, &BoardEditor::editRedo);
}

void MainForm::editCopy()
{
    onActiveEditor(this, &BoardEditor::editCopy);
}

void MainForm::editCut()
{
    onActiveEditor(this, &BoardEditor::editCut);
}

// An image on the clipboard goes to the image import, whatever is selected.
void MainForm::editPaste()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (data && data->hasImage()) {
        m_imports->importImage(true);
        return;
    }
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

void MainForm::removeCutout()
{
    onActiveEditor(this, &BoardEditor::removeSelectedCutout);
}

void MainForm::booleanUnion()
{
    onActiveEditor(this, &BoardEditor::applyBooleanOp, 0);
}

void MainForm::booleanSubtract()
{
    onActiveEditor(this, &BoardEditor::applyBooleanOp, 1);
}

void MainForm::booleanIntersect()
{
    onActiveEditor(this, &BoardEditor::applyBooleanOp, 2);
}

void MainForm::booleanExclude()
{
    onActiveEditor(this, &BoardEditor::applyBooleanOp, 3);
}

void MainForm::cropPattern()
{
    onActiveEditor(this, &BoardEditor::cropPatternToSelection);
}

void MainForm::cleanUpPattern()
{
    onActiveEditor(this, &BoardEditor::cleanUpSelectedPattern);
}

void MainForm::vectorize()
{
    onActiveEditor(this, &BoardEditor::vectorize);
}

QList<QList<QPointF>> MainForm::traceOutlines(Board* board, const QList<Carving*>& carvings, bool holes)
{
    QList<QList<QPointF>> outlines;
    if (!board)
        return outlines;
    const PathList traced = board->vectorize(carvings, holes);
    for (int i = 0; i < traced.count(); ++i) {
        const Path* path = traced.at(i);
        if (!path || path->isEmpty())
            continue;
        QList<QPointF> points = Vectorize::corners(*path);
        // The traced cells are on the path's own grid.
        if (const int scale = path->scale(); scale > 1)
            for (QPointF& p : points)
                p /= scale;
        if (points.size() >= 2)
            outlines.append(points);
    }
    return outlines;
}

void MainForm::editMortise(CarvingGroup* group)
{
    if (auto* editor = qobject_cast<BoardEditor*>(activeWin()); editor && group)
        editor->editMortise(group);
}

void MainForm::editDrillGroup(CarvingGroup* group)
{
    if (auto* editor = qobject_cast<BoardEditor*>(activeWin()); editor && group)
        editor->editDrillGroup(group);
}

void MainForm::makeVectorGroup()
{
    onActiveEditor(this, &BoardEditor::makeVectorGroup);
}

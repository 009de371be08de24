// The selection commands the main window's cut-out, outline, pattern and
// boolean actions call on the active view.
#include "editor/BoardEditor.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "core/Undo.h"

namespace {

// The selected carvings (not groups) of the face, depth-first.
QList<Carving*> selectedOf(Board* board, int face)
{
    QList<Carving*> out;
    if (!board || face < 0 || face >= Board::FaceCount)
        return out;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        out.append(static_cast<Carving*>(n));
    return out;
}

} // namespace

void BoardEditor::vectorize()
{
    if (!selBoard || selBoard->numSelected() == 0)
        return;
    actionBoard = selBoard;
    actionFace = selFaceIndex;
    vectorizeHoles = true;
    doAction(ActionVectorize, QStringLiteral("Vectorize"));
    vectorizeHoles = false;
}

bool BoardEditor::selectionHasCutout() const
{
    if (!selBoard || selBoard->numSelected() == 0)
        return false;
    for (Carving* c : selectedOf(selBoard, selFaceIndex))
        if (c->cutOut)
            return true;
    return false;
}

bool BoardEditor::removeSelectedCutout()
{
    if (!selBoard || selBoard->numSelected() == 0)
        return false;
    if (Undo* history = selBoard->undoHistory())
        history->checkPoint(QStringLiteral("Remove Cutout"));
    bool changed = false;
    for (Carving* c : selectedOf(selBoard, selFaceIndex))
        if (c->cutOut && c->setCutOut(false))
            changed = true;
    if (changed) {
        selBoard->render(false, true);
        update(false);
    }
    return changed;
}

void BoardEditor::carvingCutout() {}
void BoardEditor::applyBooleanOp(int) {}
void BoardEditor::cropPatternToSelection() {}
void BoardEditor::cleanUpSelectedPattern() {}

bool BoardEditor::replaceSelectedPattern(const Pattern&)
{
    return false;
}


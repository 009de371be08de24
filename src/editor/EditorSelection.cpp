// The board view's selection commands, grouping commands, the group anchor
// and the group box accessors the window's size fields use.
#include "editor/BoardEditor.h"
#include "editor/EditorHost.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "core/Undo.h"
#include "widgets/AnchorGroupDialog.h"

#include <QApplication>
#include <QCursor>

void BoardEditor::toggleSelect()
{
    if (!clickCarving)
        return;
    doSelection(clickCarving, true, nullptr);
    update(false);
}

void BoardEditor::toggleSelectAll()
{
    if (!actionBoard || actionFace < 0 || actionFace >= Board::FaceCount)
        return;
    // A partial selection counts as a selection: with one of ten carvings selected the first call
    // clears it, and the next selects all ten.
    if (actionBoard->numSelected(actionFace) == 0) {
        CarvingNodeIterator it(actionBoard->rootList(actionFace), CarvingNodeIterator::CarvingsOnly);
        // The cast to Carving relies on the CarvingsOnly filter above.
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            doSelection(static_cast<Carving*>(n), false, nullptr);
    } else {
        actionBoard->clearSelected(actionFace);
    }
    update(true);
}

void BoardEditor::editSelectAll()
{
    Board* board = m_board;
    if (!board)
        return;
    const int face = viewFace();
    // The selection belongs to one board and face, so one held elsewhere is dropped before this
    // face is selected.
    if (selBoard && (selBoard != board || selFaceIndex != face) && selFaceIndex >= 0 && selFaceIndex < 6)
        selBoard->clearSelected(selFaceIndex);
    bool any = false;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        n->setSelected(true, true);
        any = true;
    }
    // On an empty face selBoard and selFaceIndex keep their values and faceSelected isn't emitted.
    if (any) {
        selBoard = board;
        selFaceIndex = face;
        selSerial = -1;
        emit faceSelected(board, face);
    }
    if (inMainWindow())
        if (ViewHost* h = ViewHost::instance())
            h->showCarvingInfo(board);
    update(true);
}

void BoardEditor::selectAllInGroup()
{
    Board* board = selBoard;
    if (!board || selFaceIndex < 0 || selFaceIndex >= Board::FaceCount)
        return;
    // The groups are collected before any flag changes, because the iterator filters on the
    // selected state that the loop below alters.
    QList<CarvingGroup*> groups;
    CarvingNodeIterator it(board->rootList(selFaceIndex), CarvingNodeIterator::GroupsOnly |
                                                                CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        if (auto* g = dynamic_cast<CarvingGroup*>(n))
            groups.append(g);
    bool any = false;
    for (CarvingGroup* g : groups) {
        // The group is deselected first and its leaves selected after, so whatever the first call
        // does to the members, they end up selected. The selection thus passes from the group to
        // its single carvings.
        g->setSelected(false, true);
        for (Carving* c : g->leafCarvings()) {
            c->setSelected(true, true);
            any = true;
        }
    }
    if (!any)
        return;
    selSerial = -1;
    emit faceSelected(board, selFaceIndex);
    if (inMainWindow())
        if (ViewHost* h = ViewHost::instance())
            h->showCarvingInfo(board);
    update(true);
}

void BoardEditor::makeGroup()
{
    if (!selBoard || selBoard->numSelected() == 0)
        return;
    // The action target is moved to the selection before doAction runs. It stays there afterwards,
    // so a later toggleSelectAll works on this face unless the target is set anew.
    actionBoard = selBoard;
    actionFace = selFaceIndex;
    doAction(ActionGroup, tr("Group Together"));
}

void BoardEditor::ungroup()
{
    if (!selBoard || selBoard->numSelected() == 0)
        return;
    actionBoard = selBoard;
    actionFace = selFaceIndex;
    doAction(ActionUngroup, tr("Ungroup"));
}

void BoardEditor::makeVectorGroup()
{
    if (!selBoard || selBoard->numSelected() == 0)
        return;
    actionBoard = selBoard;
    actionFace = selFaceIndex;
    // Override cursors form a stack, so this push needs the matching restore below; a return put
    // between them would leave the wait cursor on.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    doAction(ActionVectorGroup, tr("Group Vectors Together"));
    QApplication::restoreOverrideCursor();
}

void BoardEditor::anchorGroup()
{
    Board* board = m_board;
    if (!board)
        return;
    CarvingGroup* group = nullptr;
    // Faces are searched in index order and the first selected group wins; further selected groups
    // are ignored.
    for (int face = 0; face < Board::FaceCount && !group; ++face) {
        CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::GroupsOnly |
                                                          CarvingNodeIterator::SelectedOnly);
        for (CarvingNode* n = it.toFirst(); n && !group; n = it.nav(true))
            group = dynamic_cast<CarvingGroup*>(n);
    }
    if (!group)
        return;
    for (Carving* c : group->leafCarvings())
        c->setSelected(true, true);
    update(false);
    // Board units per centimetre or inch. The dialog works in those lengths, and anchorGroupMove
    // multiplies by the same factor to get back to board units.
    const double perUnit = board->isMetric() ? board->unitsPerCm() : board->unitsPerInch();
    anchorDialog = new AnchorGroupDialog(this);
    anchorDialogOpen = true;
    anchorDialog->setMetric(board->isMetric());
    anchorDialog->setBoardWidth(board->faceWidthUnits(0) / perUnit);
    anchorDialog->setBoardHeight(board->faceHeightUnits(0) / perUnit);
    anchorDialog->setGroup(group);
    connect(anchorDialog, &AnchorGroupDialog::cancelled, this, &BoardEditor::anchorGroupCancelled);
    connect(anchorDialog, &AnchorGroupDialog::accepted, this, &BoardEditor::anchorGroupAccepted);
    // show() doesn't block, so the outcome arrives later through the two signals; until then
    // anchorDialog keeps the dialog reachable for the slots.
    anchorDialog->show();
}

bool BoardEditor::anchorGroupMove(CarvingGroup* group, double vx, double vy, double rx, double ry, double ox,
                                  double oy, bool bottomReference)
{
    // A null group, or one whose board isn't a Board, gives false with nothing moved and no undo
    // step.
    auto* board = group ? dynamic_cast<Board*>(group->board()) : nullptr;
    if (!board)
        return false;
    qWarning("vertex (%f, %f), reference (%f, %f), offset (%f, %f)", vx, vy, rx, ry, ox, oy);
    // The side the vertex lands on follows the reference corner, not where
    // the vertex starts: oy below the top edge, or oy above the bottom one.
    double dx = rx - vx - ox;
    // y grows downward. For a vertex at 3 with oy = 1, the top reference gives dy = -2 and the
    // vertex lands at 1; a bottom reference at ry = 10 gives dy = 6 and it lands at 9. ry plays no
    // part for the top edge.
    double dy = bottomReference ? ry - vy - oy : oy - vy;
    qWarning("initial delta (%f, %f)", dx, dy);
    const double perUnit = board->isMetric() ? board->unitsPerCm() : board->unitsPerInch();
    dx *= perUnit;
    dy *= perUnit;
    // The checkpoint must come before the offset below, so that undo returns to the positions held
    // before the move.
    if (Undo* history = board->undoHistory())
        lastCheckPoint = history->checkPoint(QStringLiteral("anchor group"));
    QList<Carving*> carvings = group->leafCarvings();
    // No nudge marker: the next arrow press starts a run of its own instead
    // of reading this move as nudge steps.
    Carving::offset(carvings, dx, dy);
    board->renderInBackground(true);
    update(false);
    return true;
}

void BoardEditor::anchorGroupAccepted()
{
    qWarning("in anchorGroupAccepted()");
    AnchorGroupDialog* d = anchorDialog;
    if (!d)
        return;
    // Any non-zero y reference is taken as the bottom edge; zero means the top.
    const bool bottom = d->yReference() != 0;
    anchorGroupMove(d->group(), d->vertexX(), d->vertexY(), d->xReference(), d->yReference(), d->xOffset(),
                    d->yOffset(), bottom);
    // The slot runs inside a signal of this very dialog, so deletion is left to the event loop; a
    // direct delete would destroy the sender while it is still emitting. The dialog's values have
    // all been read by now.
    d->deleteLater();
    anchorDialog = nullptr;
    anchorDialogOpen = false;
}

// Nothing is moved, but the group's members that anchorGroup selected stay selected.
void BoardEditor::anchorGroupCancelled()
{
    qWarning("in anchorGroupCancelled()");
    if (anchorDialog)
        anchorDialog->deleteLater();
    anchorDialog = nullptr;
    anchorDialogOpen = false;
}

void BoardEditor::getGroupBoxEdges(Dim* x0, Dim* y0, Dim* x1, Dim* y1) const
{
    *x0 = groupBox.left;
    *y0 = groupBox.top;
    *x1 = groupBox.right;
    *y1 = groupBox.bottom;
}

bool BoardEditor::scaleGroupBox(Dim x0, Dim y0, Dim x1, Dim y1, bool keepAspect, Undo* undo)
{
    // The centre is taken from the box as it stands, and the new edges contribute just their
    // distance. A box from 100 to 300 asked for 500 to 900 has centre 200 and half-width 200, so
    // its right edge heads for 400, not 900.
    const double cx = (double(groupBox.left) + double(groupBox.right)) / 2;
    const double cy = (double(groupBox.top) + double(groupBox.bottom)) / 2;
    const double w0 = double(groupBox.right) - double(groupBox.left);
    const double h0 = double(groupBox.bottom) - double(groupBox.top);
    // The radii have to be read before scaling changes the vertices; applyRoundedRectFixup uses
    // them afterwards to refit the corners.
    const QHash<Carving*, double> radii = captureRoundedRectRadii();
    // The far corner moves from where it is to where the new edges put it,
    // about the box's own centre.
    groupBox.initScale(135, groupBox.right, groupBox.bottom);
    // Set after initScale, so that the centre replaces any anchor chosen there.
    groupBox.anchorX = cx;
    groupBox.anchorY = cy;
    groupBox.anchorXFixed = groupBox.anchorYFixed = true;
    const double nx = cx + (double(x1) - double(x0)) / 2, ny = cy + (double(y1) - double(y0)) / 2;
    // A box without width or height can't be scaled by a ratio, so scale() is skipped and the
    // result is false.
    const bool ok = w0 > 0 && h0 > 0 &&
                    groupBox.scale(groupBox.right, groupBox.bottom, nx, ny, keepAspect, undo, nullptr);
    applyRoundedRectFixup(radii);
    return ok;
}

void BoardEditor::refreshGroupBoxBounds()
{
    // Without a selection board the box is rebuilt from the view's own board.
    groupBox.rebuild(selBoard ? selBoard : m_board);
}

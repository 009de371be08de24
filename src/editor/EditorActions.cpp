// The board view's action dispatch: delete, group, ungroup, vector group,
// vectorize and edit text run on the selection through one path that finds
// the face, opens the command's undo step, collects the nodes and renders.
// Also the view's undo and redo commands and the surrogate view.
#include "editor/BoardEditor.h"
#include "editor/EditorHost.h"
#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "board/CarvingDrag.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingVectorGroup.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "patterns/Pattern.h"
#include "views/ViewHost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>

namespace {

using EditorUtil::isTextCarving;

// Gathers the selected nodes of a tree in list order and stops at each one it takes, so the
// children of a selected group are never listed beside it. An unselected plain group is searched
// further. An unselected vector group is not, so a selected child inside one stays out of the
// result.
void collectTop(const QList<CarvingNode*>& list, QList<CarvingNode*>& out)
{
    for (CarvingNode* n : list) {
        if (n->selected) {
            out.append(n);
            continue;
        }
        auto* group = dynamic_cast<CarvingGroup*>(n);
        if (group && !dynamic_cast<CarvingVectorGroup*>(n))
            collectTop(group->children, out);
    }
}

// Sums the straight steps between neighbouring points. The edge from the last point back to the
// first is not counted: (0,0), (3,0), (3,4) gives 3 + 4 = 7, not 12. With no point or a single one
// the loop does not run and the length is 0.
double polylineLength(const QList<QPointF>& points)
{
    double length = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    return length;
}

} // namespace

// A null board or a face outside 0 to FaceCount - 1 gives an empty list, which doAction treats as
// nothing to do.
QList<CarvingNode*> BoardEditor::topSelectedNodes(Board* board, int face)
{
    QList<CarvingNode*> out;
    if (board && face >= 0 && face < Board::FaceCount)
        collectTop(board->rootList(face), out);
    return out;
}

// Returns false when a command was refused or failed. Having no target or nothing suitable
// selected is not a failure and returns true. Whether the board is rendered depends on changed,
// not on the result, so a partly failed delete still renders.
bool BoardEditor::doAction(ActionId id, const QString& name, int)
{
    // A target set beforehand wins over the selection. The selection fills in only when the board
    // is null or the face is negative.
    if ((!actionBoard || actionFace < 0) && selBoard && selBoard->numSelected() != 0) {
        actionBoard = selBoard;
        actionFace = selFaceIndex;
    }
    if (!actionBoard || actionFace < 0 || actionFace >= Board::FaceCount)
        return true;
    Board* board = actionBoard;
    const int face = actionFace;
    Undo* history = board->undoHistory();
    // Opened before anything is touched, so that all changes below undo under one name. The
    // history may be null, and later uses test for that.
    if (!name.isEmpty() && history)
        history->checkPoint(name);

    bool changed = false;
    bool grouped = false;
    bool result = true;
    switch (id) {
    case ActionDelete:
    case ActionGroup:
    case ActionUngroup:
    case ActionVectorGroup: {
        // Only a delete cancels the action in progress, because the left operand stops the call
        // for the other ids. It runs before the nodes are collected, so the list shows the
        // selection as the cancel leaves it. A successful cancel counts as a change and gets
        // rendered even when no node is left to remove.
        const bool cancelled = id == ActionDelete && cancelAction();
        // Only the top-most selected nodes: a selected child of a selected
        // group goes with its group, never a second time on its own.
        const QList<CarvingNode*> nodes = topSelectedNodes(board, face);
        if (nodes.isEmpty()) {
            changed = cancelled;
            break;
        }
        if (id == ActionDelete) {
            changed = cancelled;
            for (CarvingNode* n : nodes) {
                // A mirror copy leaves with its master: already gone, nothing failed.
                auto* c = dynamic_cast<Carving*>(n);
                if (c && !c->isListed())
                    continue;
                const bool ok = n->remove(true);
                // One refusal does not stop the loop. If the second of three nodes cannot be
                // removed, the other two still go: result ends false, changed ends true and the
                // board is rendered.
                result = result && ok;
                changed = changed || ok;
            }
        } else if (id == ActionGroup) {
            // A mark inside the open step. Rolling back to it takes away the new group and the
            // moves already made.
            UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
            auto* group = new CarvingGroup(board, face, nodes.first()->parent);
            // The group must really have landed under the first node's parent. If not, ok starts
            // false, no node is moved and the mark is rolled back. Selected nodes from other
            // parents are brought into this one group.
            bool ok = group->parent == nodes.first()->parent;
            for (qsizetype i = nodes.size() - 1; ok && i >= 0; --i)
                ok = nodes[i]->moveTo(group, nullptr);
            if (!ok) {
                if (history)
                    history->undo(mark, true);
                result = false;
            } else {
                // The new group is the selection, as a click on it makes it,
                // so that the commands offered are the group's (Make
                // Pattern among them) from now on.
                for (CarvingNode* n : nodes)
                    n->setSelected(false, true);
                group->setSelected(true, true);
                changed = true;
                grouped = true;
            }
        } else if (id == ActionUngroup) {
            // One mark covers all the groups: if the third cannot be dissolved, the first two are
            // restored as well, which is why changed is reset to false on failure.
            UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
            bool ok = true;
            for (CarvingNode* n : nodes) {
                auto* group = dynamic_cast<CarvingGroup*>(n);
                if (!group)
                    continue;
                // A copy of the list, since each moveTo takes a child out of group->children while
                // the loop is running.
                const QList<CarvingNode*> kids = group->children;
                // Each child is placed behind the one before it, starting behind the group, which
                // keeps their order. With G holding a and b, the parent's list G, X becomes G, a,
                // b, X, and then a, b, X once G is removed.
                CarvingNode* after = group;
                for (CarvingNode* kid : kids) {
                    if (!kid->moveTo(group->parent, after)) {
                        ok = false;
                        break;
                    }
                    kid->setSelected(true, false);
                    after = kid;
                }
                // The group is removed only when it is empty, so no child can be lost with it.
                ok = ok && group->children.isEmpty() && group->remove(true);
                if (!ok)
                    break;
                changed = true;
            }
            if (!ok) {
                if (history)
                    history->undo(mark, true);
                result = false;
                changed = false;
            }
        } else {
            UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
            QList<CarvingNode*> refused;
            // When the first node already is a vector group, nothing new is made: its own children
            // are checked again and the panel opens on it.
            auto* existing = dynamic_cast<CarvingVectorGroup*>(nodes.first());
            CarvingVectorGroup* group = existing;
            for (CarvingNode* n : existing ? existing->children : nodes) {
                auto* c = dynamic_cast<Carving*>(n);
                // A carving has to enclose an area to join, so one that is neither closed nor
                // closed automatically is refused along with whatever canJoin turns down.
                if (!CarvingVectorGroup::canJoin(n) || (c && !c->closed && !c->autoClose))
                    refused.append(n);
            }
            if (!existing && refused.isEmpty()) {
                group = new CarvingVectorGroup(board, face, nodes.first()->parent);
                group->init(nodes);
                group->setSelected(true, false);
                changed = true;
            }
            if (!refused.isEmpty()) {
                if (history && !existing)
                    history->undo(mark, true);
                // The selection moves to the refused nodes, so that the user sees which shapes
                // stand in the way.
                for (CarvingNode* n : nodes)
                    n->setSelected(false, false);
                for (CarvingNode* n : refused)
                    n->setSelected(true, false);
                update(false);
                if (EditorHost* h = EditorHost::instance())
                    h->message(0, 15, QString(), {QStringLiteral("OK")}, 0, 0);
                result = false;
                changed = false;
            } else if (EditorHost* h = EditorHost::instance()) {
                h->openVectorGroupPanel(this, group);
            }
        }
        break;
    }
    case ActionEditText:
    case ActionVectorize: {
        QList<Carving*> carvings;
        CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly |
                                                          CarvingNodeIterator::SelectedOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            carvings.append(static_cast<Carving*>(n));
        // No selected carving means nothing to do, hence true. A trace that yields no outline, or
        // a missing host, returns false further down.
        if (carvings.isEmpty())
            return true;
        EditorHost* h = EditorHost::instance();
        if (id == ActionVectorize) {
            const QList<QList<QPointF>> outlines = h ? h->traceOutlines(board, carvings, vectorizeHoles) : QList<QList<QPointF>>();
            if (outlines.isEmpty())
                return false;
            board->clearSelected();
            // Traces shorter than half an inch are dropped as specks, after rounding to whole
            // units. If an inch were 100 units the minimum would be 50: a length of 49.6 rounds to
            // 50 and stays, 49.4 rounds to 49 and goes.
            const double minimum = board->unitsPerInch() / 2.0;
            for (const QList<QPointF>& outline : outlines) {
                if (outline.size() < 2 || std::round(polylineLength(outline)) < minimum)
                    continue;
                auto* c = new Carving(board, face, Carving::VectorOutline);
                c->name = QStringLiteral("Path");
                for (const QPointF& p : outline)
                    c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
                c->setAutoClose(true);
                doSelection(c, false, nullptr);
                changed = true;
            }
            break;
        }
        for (Carving* c : carvings)
            if (editTextOf(c))
                changed = true;
        break;
    }
    default:
        return true;
    }
    if (changed) {
        board->renderInBackground(true);
        update(true);
    }
    // The selection changed under the ribbon: its record and the commands'
    // states are read again for it.
    if (grouped && inMainWindow())
        if (ViewHost* h = ViewHost::instance())
            h->showCarvingInfo(board);
    return result;
}

// Counts carvings, not nodes. A selected group adds all its leaf carvings, whatever their own
// flags say, and an unselected one is searched. A selected group of three leaves, a selected
// carving and an unselected group with one selected child give 3 + 1 + 1 = 5.
int BoardEditor::countSelectedCarvings(const QList<CarvingNode*>& nodes)
{
    int n = 0;
    for (CarvingNode* node : nodes) {
        auto* group = dynamic_cast<CarvingGroup*>(node);
        if (node->selected)
            n += group ? int(group->leafCarvings().size()) : 1;
        else if (group)
            n += countSelectedCarvings(group->children);
    }
    return n;
}

// Starts text editing only when exactly one carving is selected and it is text or decorated. True
// means that the editor was started, not that the text changed.
bool BoardEditor::editSelectedText()
{
    if (!selBoard || selBoard->numSelected() == 0)
        return false;
    Carving* only = nullptr;
    CarvingNodeIterator it(selBoard->rootList(selFaceIndex), CarvingNodeIterator::CarvingsOnly |
                                                                  CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        // A second selected carving ends the search, as does one without editable text.
        if (only || !(isTextCarving(c) || c->decorated))
            return false;
        only = c;
    }
    if (!only)
        return false;
    editText();
    return true;
}

void BoardEditor::editText()
{
    if (!selBoard || selBoard->numSelected() == 0)
        return;
    // Sets the target explicitly, because doAction would otherwise prefer one left from an earlier
    // command over the current selection.
    actionBoard = selBoard;
    actionFace = selFaceIndex;
    doAction(ActionEditText, tr("Edit Text"));
}

void BoardEditor::editUndo()
{
    // An action in progress is ended first, so that the history is not stepped back underneath it.
    const bool cancelled = cancelAction();
    Board* board = m_board;
    Undo* history = board ? board->undoHistory() : nullptr;
    const bool undone = history && history->undo(nullptr, false);
    sbRestart();
    // Either a cancelled action or an undone step is reason enough to redraw. With neither, the
    // view is left as it is.
    if (!cancelled && !undone)
        return;
    if (board && board->needsRender)
        board->renderInBackground(true);
    update(true);
}

// Follows the same order as editUndo: end the running action, step the history, restart, then
// redraw only if something happened.
void BoardEditor::editRedo()
{
    const bool cancelled = cancelAction();
    Board* board = m_board;
    Undo* history = board ? board->undoHistory() : nullptr;
    const bool redone = history && history->redo(nullptr);
    sbRestart();
    if (!cancelled && !redone)
        return;
    if (board && board->needsRender)
        board->renderInBackground(true);
    update(true);
}

void BoardEditor::setSurrogate(BoardWin* view)
{
    if (!view) {
        // The edit panel is closing: put the clipboard's carving bytes back in
        // a payload of our own, so that no panel object stays behind it.
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
        if (CarvingDrag::canDecode(data)) {
            // The bytes are fetched before the payload is replaced, since the clipboard owns the
            // object behind data and drops it when new mime data is set. It then owns the new
            // CarvingDrag.
            const QByteArray bytes = data->data(CarvingDrag::mimeType());
            clipboard->setMimeData(new CarvingDrag(&bytes));
        }
    }
    surrogate = view;
    update(true);
    if (ViewHost* h = ViewHost::instance())
        h->updateActions();
}

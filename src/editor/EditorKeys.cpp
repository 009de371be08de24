// The keys the board view handles itself, the cursor of the action under the
// pointer, snapping to the grid and the board edges, the reaction to a tool
// change, the context-menu guard and the forced input mode.
#include "editor/BoardEditor.h"

#include "editor/EditorHost.h"
#include "editor/EditorUtil.h"
#include "editor/PlacementDialog.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "core/UndoEvent.h"
#include "library/dialogs/PatternTools.h"
#include "widgets/Cursors.h"

#include <QCursor>
#include <QMenu>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>

#include <cmath>
#include <cstdint>

namespace {

using EditorUtil::dimEqual;
using EditorUtil::selectedCarvings;

// The marker of a nudge run: the run's total in steps and the selection
// state it was made for.
class NudgeEvent : public UndoEvent {
public:
    NudgeEvent(UndoTarget* view, int dx, int dy, int selectState)
        : UndoEvent(view, BoardEditor::NudgeEvent), dx(dx), dy(dy), selectState(selectState)
    {
    }
    // dx and dy count steps from where the run began, not from the last key press.
    int dx, dy, selectState;
};

} // namespace

// ---- Keys ----

int BoardEditor::keyPress(QKeyEvent* event)
{
    if (readOnly)
        return BoardWin::keyPress(event);
    // Delete and Escape only return a mode here; keyRelease does the work for that mode. The arrow
    // keys act at once and return KeyNone.
    switch (event->key()) {
    case Qt::Key_Escape: return KeyEscape;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // The hovered tab was recorded by updateBoardCursor. Removing it returns KeyNone instead
        // of KeyDelete, so the selected carvings are not deleted along with the tab.
        if (currentTool() == Tool::EditTabsTool && inMainWindow() && hoverTabCarving &&
            hoverTabCarving->currentCut && hoverTabIndex >= 0) {
            auto* board = static_cast<Board*>(hoverTabCarving->board());
            if (Undo* u = board ? board->undoHistory() : nullptr)
                u->checkPoint(QStringLiteral("Delete Tab"));
            hoverTabCarving->currentCut->delTab(hoverTabIndex, true);
            hoverTabCarving->updateCarving(0);
            if (board)
                board->renderInBackground(true);
            // The index belonged to the removed tab, so the hover is forgotten before another
            // Delete could use it.
            hoverTabCarving = nullptr;
            hoverTabIndex = -1;
            update(false);
            return KeyNone;
        }
        return KeyDelete;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: nudge(event->key()); return KeyNone;
    default: return KeyNone;
    }
}

// Moves the selected carvings by hundredths of an inch and folds a run of arrow keys into one undo
// step. Each press takes the previous move back and applies the new total from the starting
// position: after one Right dx is 1, and a second Right undoes that move and offsets by 2 steps,
// 0.02 inch.
void BoardEditor::nudge(int key)
{
    Board* board = selBoard;
    if (!board || board->numSelected() <= 0)
        return;
    QList<Carving*> carvings = selectedCarvings(board, selFaceIndex);
    if (carvings.isEmpty())
        return;
    Undo* history = board->undoHistory();
    const double step = board->unitsPerInch() / 100.0;
    int dx = 0, dy = 0;
    // Only the newest step continues a run: an older run behind a later edit
    // that left the selection alone must not be reopened (that would undo the edit).
    if (history) {
        auto* last = static_cast<::NudgeEvent*>(history->find(this, NudgeEvent, true));
        // A changed selection state starts a new run from zero, since the old total was made for
        // another selection.
        if (last && last->selectState == board->selectState) {
            dx = last->dx;
            dy = last->dy;
            history->undo(nullptr, true);
        }
    }
    switch (key) {
    case Qt::Key_Left: --dx; break;
    case Qt::Key_Right: ++dx; break;
    case Qt::Key_Up: --dy; break;
    case Qt::Key_Down: ++dy; break;
    default: break;
    }
    // The checkpoint comes before the offset so that the move belongs to the new undo step.
    if (history)
        history->checkPoint(QStringLiteral("Tweak Carving"));
    const D<double> moved = Carving::offset(carvings, dx * step, dy * step);
    if (moved.moved()) {
        // The marker goes in after the move, with the total and the current selection state, for
        // the next press to find.
        if (history)
            history->add(new ::NudgeEvent(this, dx, dy, board->selectState), true);
        board->renderInBackground(true);
        update(false);
    }
}

bool BoardEditor::keyRelease(QKeyEvent* event, InputMode mode)
{
    switch (mode) {
    case KeyNone: update(false); return false;
    case KeyDelete:
        deleteSelection();
        return true;
    case KeyEscape: {
        if (menuVisible && contextMenu)
            contextMenu->hide();
        // The result is taken before setTool, because the tool change can come back through
        // toolChanged and call cancelAction again, which would then find nothing pending.
        const bool cancelled = cancelAction();
        EditorHost* h = EditorHost::instance();
        if (h && inMainWindow()) {
            if (currentTool() == Tool::PatternTool) {
                PatternTools* tools = h->patternTools();
                if (tools && tools->selected().body)
                    tools->clearSelected();
            }
            h->setTool(Tool::PointerTool);
        }
        // The option is switched off only when this flag is set; otherwise control points stay as
        // they were.
        if (controlPointsBySession) {
            controlPointsBySession = false;
            options.viewControlPoints = false;
        }
        if (cancelled)
            update(false);
        else
            setBoardCursor();
        return true;
    }
    default: (void)event; return false;
    }
}

void BoardEditor::keyButtonUpdate(int modifiers)
{
    // Stored before the cursor is worked out again, as a modifier can change it while the mouse is
    // still: the zoom cursor turns from plus to minus with Control.
    heldModifiers = modifiers;
    setBoardCursor();
}

// ---- Cursor ----

void BoardEditor::setCursorTo(const QCursor* cursor)
{
    // A null cursor leaves the present one in place. lastCursor keeps the address, so the cursor
    // passed in must outlive this call.
    if (!cursor)
        return;
    lastCursor = cursor;
    setCursor(*cursor);
}

void BoardEditor::setBoardCursor()
{
    // Uses the mouse position of this moment, so callers without a mouse event can refresh the
    // cursor.
    const QPoint at = mapFromGlobal(QCursor::pos());
    setBoardCursor(mapCoord(at.x(), at.y(), nullptr, -1));
}

void BoardEditor::setBoardCursor(const BoardPixel& pixel)
{
    updateBoardCursor(pixel);
}

// Besides setting the cursor, this keeps the attachment preview and the hovered tab up to date,
// and returns the action so that the caller need not work it out again.
BoardEditor::HitAction BoardEditor::updateBoardCursor(const BoardPixel& pixel)
{
    // Static because setCursorTo keeps its address.
    static const QCursor cross(Qt::CrossCursor);
    const HitAction action = actionAt(pixel);
    switch (action) {
    case ActAttachTarget: {
        setCursorTo(attachCursor);
        int kind = 0;
        ConsPoint* p = attachmentPoint(pixel, &kind);
        if (!p)
            p = carvingAttachmentPoint(pixel, &kind);
        // Repaints only when the point or its kind changes, not on every mouse move over the same
        // point.
        if (p && (p != attachPreview || kind != attachPreviewKind)) {
            attachPreview = p;
            attachPreviewKind = kind;
            QOpenGLWidget::update();
        }
        break;
    }
    case ActForbidden: setCursorTo(myForbiddenCursor); break;
    case ActMoveObject:
    case ActMoveGroup: setCursorTo(moveCursor); break;
    case ActSelect:
    case ActReadOnly:
    case ActLookAt:
    case ActReverseCut:
    case ActAnchorGroup: setCursorTo(myArrowCursor); break;
    case ActDrawFigure:
    case ActExtendFigure: setCursorTo(&cross); break;
    case ActZoom: setCursorTo(controlHeld() ? magMinusCursor : magPlusCursor); break;
    case ActRotateView:
    case ActRotateGroup:
    case ActRotateBundle: setCursorTo(rotateCursor); break;
    case ActPan: setCursorTo(panCursor); break;
    case ActToggleTangent: setCursorTo(toggleTangentCursor); break;
    case ActTab: {
        Carving* tabCarving = nullptr;
        int tabIndex = -1;
        // A pick index outside the list means nothing was picked and gives null.
        const PickObject* o = pixel.pickIndex >= 0 && pixel.pickIndex < int(pickObjects().size())
                                  ? &pickObjects()[size_t(pixel.pickIndex)]
                                  : nullptr;
        if (o && o->type == BoardPick::PickTab) {
            setCursorTo(moveCursor);
            tabCarving = findSelected(pixel, true);
            // The data pointer carries the tab's index as an integer and is never dereferenced.
            tabIndex = tabCarving ? int(reinterpret_cast<intptr_t>(o->data)) : -1;
        } else {
            Carving* c = findSelected(pixel, true);
            setCursorTo(c && c->currentCut ? &cross : myArrowCursor);
        }
        if (tabCarving != hoverTabCarving || tabIndex != hoverTabIndex) {
            hoverTabCarving = tabCarving;
            hoverTabIndex = tabIndex;
            QOpenGLWidget::update();
        }
        break;
    }
    default: setCursorTo(vertexCursor); break;
    }
    return action;
}

// ---- Snapping ----

void BoardEditor::mapToSnap(Board* board, double& x, double& y, bool offsetOnly)
{
    // The unsnapped position is kept for the profile test and for the offset at the end.
    const double ox = x, oy = y;
    // Control suspends snapping to the edges but not to the grid.
    const bool edges = options.snapEdge && !controlHeld();
    // A zero spacing would divide by zero below, so it counts as no grid.
    if (board && options.snapGrid && gridSpacing != 0) {
        const double L = board->faceWidthUnits(0), W = board->faceHeightUnits(0);
        const double s = gridSpacing * board->unitsPerInch();
        // Rounds to the nearest grid line, a half going up, unless the far edge is closer than the
        // line below. With spacing 10, origin 0 and limit 96, 94 has remainder 4 but lies 2 from
        // the edge and gives 96; with edges off it gives 90, and 95 gives 100.
        const auto snap = [&](double v, double origin, double limit) {
            const double d = v - origin;
            const double r = d - std::trunc(d / s) * s;
            const double toEdge = std::fabs(limit - v);
            if (edges && r > toEdge && !dimEqual(r, toEdge))
                return limit;
            if (dimEqual(r, s / 2) || r > s / 2)
                return v + s - r;
            return v - r;
        };
        x = snap(x, gridOriginX, L);
        y = snap(y, gridOriginY, W);
    } else if (board && edges) {
        const double L = board->faceWidthUnits(0), W = board->faceHeightUnits(0);
        // The reach in board units shrinks as the view scale grows: 8 at scale 2, 4 at scale 4.
        const double e = std::trunc(15.0 / glScale() + 0.5);
        const auto inside = [](double v, double lo, double hi) {
            return v > lo && !dimEqual(v, lo) && v < hi && !dimEqual(v, hi);
        };
        if (inside(x, -e, e))
            x = 0;
        else if (inside(x, L - e, L + e))
            x = L;
        if (inside(y, -e, e))
            y = 0;
        else if (inside(y, W - e, W + e))
            y = W;
    }
    // Tested against the unsnapped x, so a profile match overrides the grid or edge result. With
    // reference 100 and offsets 10 and 20 the targets are 100, 90 and 120; y is untouched.
    if (board && profileSnap && profileRef > 0) {
        const double e = std::trunc(15.0 / glScale() + 0.5);
        for (const double target : {profileRef, profileRef - profileOffset1, profileRef + profileOffset2})
            if (std::fabs(ox - target) < e)
                x = target;
    }
    // The caller gets the correction instead of the position: 94 snapped to 96 gives 2.
    if (offsetOnly) {
        x -= ox;
        y -= oy;
    }
}

namespace {

// Adds to (dx, dy) the shortest of the corrections the items ask for.
template <class Item, class Correction>
void addSmallestCorrection(const QList<Item*>& items, double& dx, double& dy, Correction correction)
{
    // Needed because the starting (0, 0) would otherwise be shorter than any real correction. Of
    // (3, 4) and (0, 2), lengths 5 and 2, the second is used.
    bool found = false;
    double bx = 0, by = 0;
    for (Item* item : items) {
        double cx = 0, cy = 0;
        correction(item, &cx, &cy);
        if (!found || std::hypot(cx, cy) < std::hypot(bx, by)) {
            bx = cx;
            by = cy;
            found = true;
        }
    }
    dx += bx;
    dy += by;
}

} // namespace

// dx and dy come in as the proposed move and leave with one correction added for all vertices, so
// the shape is kept. With spacing 10, a vertex at x 5 and a move of 3 lands on 8; the correction 2
// makes the move 5.
void BoardEditor::distToGrid(const QList<Vertex*>& vertices, double& dx, double& dy)
{
    if (!options.snapGrid || vertices.isEmpty())
        return;
    const double ox = dx, oy = dy;
    addSmallestCorrection(vertices, dx, dy, [&](Vertex* v, double* cx, double* cy) {
        auto* board = v->carving ? static_cast<Board*>(static_cast<Carving*>(v->carving)->board()) : nullptr;
        *cx = v->x() + ox;
        *cy = v->y() + oy;
        mapToSnap(board, *cx, *cy, true);
    });
}

// Each carving first finds its own smallest correction through the vertex overload; subtracting
// the proposed move leaves just that correction to compare.
void BoardEditor::distToGrid(const QList<Carving*>& carvings, double& dx, double& dy)
{
    if (!options.snapGrid || carvings.isEmpty())
        return;
    const double ox = dx, oy = dy;
    addSmallestCorrection(carvings, dx, dy, [&](Carving* c, double* cx, double* cy) {
        double x = ox, y = oy;
        distToGrid(c->vertices(), x, y);
        *cx = x - ox;
        *cy = y - oy;
    });
}

// ---- Tool change and placement ----

bool BoardEditor::cancelAction()
{
    // True when an attachment was pending or cancelLineCarving reports a cancelled figure; the
    // other references are dropped without affecting the result.
    bool cancelled = attachPending;
    attachPending = false;
    pendingAttachment = PendingAttachment();
    attachSource = nullptr;
    attachCarving = nullptr;
    attachPreview = nullptr;
    // The call stands left of the operator so that it runs even when cancelled is already true.
    if (newFigure)
        cancelled = cancelLineCarving() || cancelled;
    drawVertex = nullptr;
    dragVertex = nullptr;
    connectTarget = nullptr;
    hoverEndVertex = nullptr;
    return cancelled;
}

void BoardEditor::closePlacement()
{
    if (!placementDialog)
        return;
    // Cleared before the delete: whatever runs from the delete finds no dialog.
    PlacementDialog* d = placementDialog;
    placementDialog = nullptr;
    d->close();
    delete d;
}

void BoardEditor::clearArmedPlacement()
{
    closePlacement();
}

void BoardEditor::toolChanged(int tool)
{
    EditorHost* h = EditorHost::instance();
    // Only the active view in the main window reacts.
    if (!h || !inMainWindow() || h->activeWin() != this)
        return;
    clearEqualRef();
    cancelAction();
    closePlacement();
    sbReset();
    if (tool == Tool::DrillTool || tool == Tool::MortiseTool) {
        QPointer<BoardEditor> self(this);
        // Placement runs a modal dialog, so it waits for the event loop and lets the tool change
        // finish first. Tool and active view may have changed by then and are checked again.
        QTimer::singleShot(0, this, [self, tool]() {
            EditorHost* host = EditorHost::instance();
            if (!self || !host || host->activeWin() != self.data() || host->currentTool() != tool)
                return;
            self->armPlacement(tool);
        });
    }
    update(false);
}

void BoardEditor::armPlacement(int tool)
{
    closePlacement();
    Board* b = board();
    PlacementDialogs* factory = PlacementDialogs::instance();
    EditorHost* h = EditorHost::instance();
    if (!b || !factory)
        return;
    // Falls back to face 0 when the selection is on another board or its face is outside 0 to 5.
    const int face = selBoard == b && selFaceIndex >= 0 && selFaceIndex < 6 ? selFaceIndex : 0;
    PlacementDialog* d = factory->create(tool, b, face, h ? h->mainWindow() : nullptr);
    if (!d)
        return;
    placementDialog = d;
    QPointer<BoardEditor> self(this);
    // The modal loop handles other events, and the view may be destroyed meanwhile; no member may
    // be touched before the check of self.
    const int result = d->exec();
    if (!self)
        return;
    // After acceptance the dialog is not deleted here; closePlacement does that later.
    if (result == 1)
        return;
    // Rejected: the reference goes before the switch to the pointer tool,
    // whose tool change would otherwise close and delete the dialog again.
    if (placementDialog == d) {
        placementDialog = nullptr;
        delete d;
    }
    if (h)
        h->setTool(Tool::PointerTool);
}

// ---- Context-menu guard and forced mode ----

void BoardEditor::menuShow()
{
    menuVisible = true;
    setCursorTo(myArrowCursor);
}

// menuVisible stays true until the zero timer fires, so code running before the event loop turns
// still sees the menu as open.
void BoardEditor::menuHide()
{
    setBoardCursor();
    // Replaces a timer still pending, so at most one is running.
    if (menuTimer)
        killTimer(menuTimer);
    menuTimer = startTimer(0, Qt::CoarseTimer);
}

bool BoardEditor::handleTimer(QTimerEvent* event)
{
    // Other timers are left to the caller by returning false.
    if (!menuTimer || event->timerId() != menuTimer)
        return false;
    menuVisible = false;
    killTimer(menuTimer);
    menuTimer = 0;
    return true;
}

void BoardEditor::setMode(InputMode mode)
{
    viewMode = mode;
    switch (mode) {
    case 2: setCursorTo(moveCursor); break;
    case 3: setCursorTo(magZoomCursor); break;
    case 4: setCursorTo(panCursor); break;
    case 5: setCursorTo(rotateCursor); break;
    // This mode keeps whatever cursor is showing.
    case 6: break;
    default: setCursorTo(myArrowCursor); break;
    }
}

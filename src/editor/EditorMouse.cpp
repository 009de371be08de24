// The mouse gestures of the board view's main road: a press decides the
// gesture from the hit-test, moves drag vertices, selections and new figures,
// and the release finishes the gesture as one named undo step.
#include "editor/BoardEditor.h"

#include "editor/EditorHost.h"
#include "editor/EditorTools.h"
#include "editor/EditorUtil.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/CenterPt.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QCursor>
#include <QMouseEvent>
#include <QToolTip>

#include <cmath>

namespace {

using T = BoardTool;

// While a figure is being built, only these tools look for an open end to join. Starting one of
// them also keeps the current selection, which the other figures clear.
bool pathTool(int t)
{
    // The range test relies on the order of the BoardTool enumerators: a tool inserted between
    // SegmentsTool and SplineTool becomes a path tool with no edit here.
    return (t >= T::SegmentsTool && t <= T::SplineTool) || t == T::ArcTool;
}

// Point-by-point tools: the figure stays under construction after a click.
bool continuing(int t)
{
    return t == T::ConnectedTool || t == T::BezierTool || t == T::SmartBezierTool || t == T::SplineTool;
}

// Figures made from a first point and a later size point. The drag that creates one gives
// makeCarving only the press point, then ModeFigureSize previews the size until the release.
bool sizedTool(int t)
{
    return t == T::CircleTool || t == T::BezierOvalTool || t == T::PolygonTool || t == T::StarTool ||
           EditorTools::isProfileTool(t);
}

// Tools that can build a figure by press and drag. figureClick uses the same test: a tool outside
// it goes to oneClickObject and starts no figure.
bool draggableFigureTool(int t)
{
    return (t >= T::SegmentsTool && t <= T::StarTool) || t == T::ArcTool || EditorTools::isProfileTool(t);
}

// The narrowest bit of the bit library, in inches; 0 when none is known.
double smallestBitDiameter()
{
    BitManager* bits = BitManager::getInstance();
    double smallest = 0;
    // Zero doubles as the not-yet-set mark, so the first usable width is taken whatever its size.
    // Null entries and widths of zero or less are passed over.
    if (bits)
        for (const Bit* bit : bits->getBitList())
            if (bit && bit->width() > 0 && (smallest == 0 || bit->width() < smallest))
                smallest = bit->width();
    return smallest;
}

// Whether the sized figure about its centre, ending at p, would be narrower
// than every bit: no bit could cut it, so it is not made. The user is told
// at the pointer and in the status bar; the figure stays under construction
// for the next click.
bool refuseTinyFigure(BoardEditor& view, Carving* figure, const BoardPixel& p, int tool)
{
    if (!figure || !(tool == T::CircleTool || tool == T::BezierOvalTool || tool == T::PolygonTool ||
                     tool == T::StarTool))
        return false;
    const Vertex* centre = figure->first(Vertex::ConstructionPoint);
    auto* board = static_cast<Board*>(figure->board());
    const double bit = smallestBitDiameter();
    // With no centre, board or known bit there is nothing to measure against, so the figure is
    // accepted.
    if (!centre || !board || bit <= 0)
        return false;
    const double dx = std::fabs(p.x - centre->x()), dy = std::fabs(p.y - centre->y());
    // The oval is measured by its larger half-extent, the others by their radius. With p 3 units
    // to the side of the centre and 4 above it, an oval is 8 across and a circle 10.
    const double across = 2 * (tool == T::BezierOvalTool ? std::max(dx, dy) : std::hypot(dx, dy));
    // The library width is in inches and the points are in board units, so the bit is converted
    // first. At 100 units to the inch a 0.125 in bit sets a limit of 12.5 units, and a figure of
    // exactly that size is allowed.
    const double bitUnits = bit * board->unitsPerInch();
    if (across >= bitUnits)
        return false;
    const QString text = QObject::tr("Too small to carve: a figure %1 in across is narrower than the smallest bit "
                                     "(%2 in). Click farther from the centre.")
                             .arg(across / board->unitsPerInch(), 0, 'f', 3)
                             .arg(bit, 0, 'f', 3);
    if (ViewHost* h = ViewHost::instance())
        h->setStatus(text);
    QToolTip::showText(QCursor::pos(), text, &view);
    return true;
}

// Turns the pick index of a hit into its vertex, or null when the index lies outside the pick
// list. The list also holds other pick types and the cast checks nothing, so call this only after
// the hit-test has reported an action on a vertex.
Vertex* pickedVertex(const BoardEditor& view, const BoardPixel& p)
{
    const auto& objects = view.pickObjects();
    if (p.pickIndex < 0 || p.pickIndex >= int(objects.size()))
        return nullptr;
    return static_cast<Vertex*>(objects[size_t(p.pickIndex)].data);
}

} // namespace

// Gives null for a null board; callers that set a checkpoint test the result first.
Undo* BoardEditor::boardHistory(Board* b) const
{
    return b ? b->undoHistory() : nullptr;
}

// Ends one use of a tool. It goes back to the pointer only in the main window and only if the host
// is set to reset tools after use.
void BoardEditor::toolFinish()
{
    EditorHost* h = EditorHost::instance();
    if (h && inMainWindow() && h->resetToolAfterUse())
        h->setTool(Tool::PointerTool);
    // The flag says that mousePress switched the control points on for the smart Bezier tool. If
    // the user already had them on, the flag is unset and they stay visible.
    if (controlPointsBySession) {
        options.viewControlPoints = false;
        controlPointsBySession = false;
    }
}

// Ends a figure under construction at whatever stage it has reached and leaves no pointer to it
// behind. Cancelling after a single point removes the figure; one with an outline count of 2 or
// more is kept and rendered.
void BoardEditor::endFigure()
{
    if (!newFigure)
        return;
    if (EditorUtil::outlineCount(newFigure) < 2)
        newFigure->remove(true);
    else if (auto* b = static_cast<Board*>(newFigure->board()))
        b->renderInBackground(true);
    newFigure = nullptr;
    connectTarget = nullptr;
    hoverEndVertex = nullptr;
    drawVertex = nullptr;
    toolFinish();
}

// Common end of a middle or right press that cancelled something. Storing the press position arms
// the repeat test in mousePress, so a second such press at the same spot returns to the pointer
// tool.
ViewObject::InputMode BoardEditor::cancelPress()
{
    attachPending = false;
    update(false);
    rightClickArmed = true;
    rightClickX = pressScreenX;
    rightClickY = pressScreenY;
    return ModeHandled;
}

ViewObject::InputMode BoardEditor::finishPress(QMouseEvent* event, InputMode mode)
{
    // ModeNone means that no gesture here claimed the press, so the base view gets it and may
    // choose a mode of its own. The cursor below follows from that final mode.
    if (mode == ModeNone)
        mode = GLWin::mousePress(event);
    attachPending = false;
    if (mode == ModeRotate || mode == ModeRotating)
        setCursorTo(rotateCursor);
    else if (mode == ModePan)
        setCursorTo(panCursor);
    else if (mode == ModeHandled)
        setCursorTo(myForbiddenCursor);
    return mode;
}

// Picks the gesture for a press; mouseMove and mouseRelease switch on the mode returned here. The
// order of the tests matters: cancelling buttons come before a pending attach, and the shape
// builder and the cube come before the hit-test, whose action selects the case.
ViewObject::InputMode BoardEditor::mousePress(QMouseEvent* event)
{
    const int tool = currentTool();
    if (tool == Tool::SmartBezierTool && !options.viewControlPoints) {
        options.viewControlPoints = true;
        controlPointsBySession = true;
    }
    if (menuVisible)
        return ModeHandled;
    // A negative face marks the press as lying on no board face until mapCoord fills it in;
    // mouseRelease tests for this before it renders or selects.
    pressPixel.face = -1;
    const QPoint at = ViewArea::roundedPosition(event->position());
    pressScreenX = at.x();
    pressScreenY = at.y();
    // True when the press is less than 5 pixels from the last cancel: offsets of 4 and 2 give 20
    // and pass, 4 and 3 give 25 and do not.
    const auto repeatedCancel = [&]() {
        const int dx = pressScreenX - rightClickX, dy = pressScreenY - rightClickY;
        return rightClickArmed && dx * dx + dy * dy <= 24;
    };

    // With the tabs tool the tab menu is offered before the cancel handling. When tabMenu returns
    // false, the press goes on to the tests below.
    if (event->button() == Qt::RightButton && tool == Tool::EditTabsTool && !surrogate) {
        pressPixel = mapCoord(at.x(), at.y(), nullptr, -1);
        if (tabMenu(event->globalPosition().toPoint()))
            return finishPress(event, ModeNone);
    }
    if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
        const bool right = event->button() == Qt::RightButton;
        // This must come before the newFigure test below, which would end the smart Bezier figure
        // instead of giving the press to contextPress.
        if (right && tool == Tool::SmartBezierTool && newFigure && !surrogate)
            return contextPress(event, at);
        // Each press cancels one thing, the pending attach first and then the figure. Both leave
        // through cancelPress, so only a further press can reach the repeat test.
        if (attachPending)
            return cancelPress();
        if (newFigure) {
            endFigure();
            return cancelPress();
        }
        if (repeatedCancel()) {
            EditorHost* h = EditorHost::instance();
            if (h && inMainWindow())
                h->setTool(Tool::PointerTool);
            return ModeHandled;
        }
        // Shift or Control keeps a right press away from contextPress and leaves it to the base
        // view, where a middle press goes as well.
        if (right && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            return contextPress(event, at);
        return finishPress(event, ModeNone);
    }
    if (event->button() != Qt::LeftButton)
        return finishPress(event, ModeNone);
    if (attachPending) {
        finishAttach(at);
        return finishPress(event, ModeNone);
    }

    // The point is mapped against the figure's own board and face, because figureClick ignores a
    // click whose board or face differs from the figure's.
    if (newFigure)
        pressPixel = mapCoord(at.x(), at.y(), static_cast<Board*>(newFigure->board()), newFigure->face());
    else
        pressPixel = mapCoord(at.x(), at.y(), nullptr, -1);
    Board* b = pressPixel.board;
    // On a rotary or fourth-axis board only face 0 takes gestures. Any other face returns at once,
    // without passing the press to the base view.
    if (b && (b->isRotary() || b->fourthAxisWork()) && pressPixel.face != 0)
        return ModeNone;
    if (tool == Tool::ShapeBuilderTool)
        return sbPress(pressPixel, (event->modifiers() & Qt::AltModifier) != 0);
    if (inCube(at))
        return finishPress(event, ModeNone);

    void* found = nullptr;
    const HitAction action = actionAt(pressPixel, &found);
    InputMode mode = ModeNone;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // editPress and dragPress have first claim on the action and set the mode themselves. The
    // switch is the body of this condition and runs only when both return false.
    if (!editPress(action, event, at, &mode) && !dragPress(action, event, at, &mode))
    switch (action) {
    case ActZoom:
        if (host)
            host->zoom(controlHeld() ? 0.5f : 2.0f, at, true);
        // ModeHandled, unlike ModeNone, keeps finishPress from passing the click on to the base
        // view.
        mode = ModeHandled;
        break;
    case ActReadOnly:
    case ActRotateView: mode = ModeRotate; break;
    case ActPan: mode = ModePan; break;
    case ActMoveObject:
    case ActMoveGroup: {
        auto* c = static_cast<Carving*>(found);
        // A group hit may bring no carving of its own; the first one in the group box then
        // supplies the board and face.
        if (!c && action == ActMoveGroup && !groupBox.carvings.isEmpty())
            c = groupBox.carvings.first();
        if (!c)
            break;
        // The drag measures its offset from pressPixel, so the press must lie on the carving's own
        // board and face. It is mapped again if it does not, and no move begins if that fails too.
        if (pressPixel.board != static_cast<Board*>(c->board()) || pressPixel.face != c->face())
            pressPixel = mapCoord(at.x(), at.y(), static_cast<Board*>(c->board()), c->face());
        if (pressPixel.board != static_cast<Board*>(c->board()) || pressPixel.face != c->face())
            break;
        // Shift only toggles the selection, so this leaves before a checkpoint is set for a move
        // that will not happen.
        if (shift) {
            mode = ModeTogglePressed;
            break;
        }
        // Set before the first offset, so that the whole drag is undone as one step.
        if (Undo* u = boardHistory(pressPixel.board))
            lastCheckPoint = u->checkPoint(QStringLiteral("Move Object"));
        // Bundle picks come only from the pattern-path views.
        if (pressPixel.pickIndex >= 0 && pressPixel.pickIndex < int(pickObjects().size()) &&
            pickObjects()[size_t(pressPixel.pickIndex)].type == BoardPick::PickBundle)
            mode = ModeMoveBundle;
        else
            mode = action == ActMoveGroup ? ModeGroupPressed : ModeSelectionPressed;
        break;
    }
    case ActExtendFigure: {
        Vertex* v = pickedVertex(*this, pressPixel);
        if (v && v->carving) {
            auto* c = static_cast<Carving*>(v->carving);
            // The press is shifted onto the open end itself, so the continued outline starts
            // exactly at that vertex and not at the pointer.
            hoverEndVertex = v;
            startFromVertex = true;
            pressPixel.board = static_cast<Board*>(c->board());
            pressPixel.face = c->face();
            pressPixel.x = v->x();
            pressPixel.y = v->y();
            // Circles and ovals do not extend the outline. They take only the vertex's position
            // and start a separate figure there.
            if (tool == Tool::CircleTool || tool == Tool::BezierOvalTool) {
                hoverEndVertex = nullptr;
                mode = ModeFigurePressed;
                break;
            }
            if (Undo* u = boardHistory(pressPixel.board))
                u->checkPoint(QStringLiteral("Add Figure"));
            // The existing carving becomes the figure under construction, so the next drag or
            // click adds to it and creates no new one.
            newFigure = c;
            drawVertex = v;
            continuedEnd = true;
            mode = ModeExtendPressed;
            break;
        }
        // No usable vertex was picked, so the press starts a figure at the snapped point, as in
        // ActDrawFigure.
        mapToSnap(pressPixel.board, pressPixel.x, pressPixel.y, false);
        mode = ModeFigurePressed;
        break;
    }
    case ActDrawFigure:
        mapToSnap(pressPixel.board, pressPixel.x, pressPixel.y, false);
        // A gear is placed by the press and not by the release, so its checkpoint, refresh and
        // toolFinish all happen here.
        if (tool == Tool::GearTool) {
            if (Undo* u = boardHistory(pressPixel.board))
                u->checkPoint(QStringLiteral("Add Gear"));
            placeGearAt(pressPixel.board, pressPixel.face, pressPixel.x, pressPixel.y);
            update(true);
            toolFinish();
            mode = ModeNone;
            break;
        }
        mode = ModeFigurePressed;
        break;
    case ActToggleTangent:
        toggleDrawnJoin(newFigure ? newFigure->last(Vertex::OutlinePoint) : nullptr, true, true);
        update(false);
        mode = ModeNone;
        break;
    case ActMoveVertex:
    case ActMoveArcMidpoint:
    case ActMoveCenter:
    case ActMovePrevHandle:
    case ActMoveNextHandle: {
        dragVertex = pickedVertex(*this, pressPixel);
        if (!dragVertex || !dragVertex->carving)
            break;
        // A segment's form is stored on the vertex where it starts, so the previous handle is
        // checked on prev and the next handle on dragVertex itself. A corner with a straight
        // segment before it and a Bezier segment after it offers only its next handle.
        Vertex* next = dragVertex->next(Vertex::OutlinePoint);
        Vertex* prev = dragVertex->prev(Vertex::OutlinePoint);
        // The previous handle belongs to the segment ending here, the next
        // one to the segment starting here.
        if ((action == ActMovePrevHandle && !(prev && prev->form == Vertex::BezierForm)) ||
            (action == ActMoveNextHandle && !(next && dragVertex->form == Vertex::BezierForm))) {
            dragVertex = nullptr;
            break;
        }
        auto* c = static_cast<Carving*>(dragVertex->carving);
        if (Undo* u = boardHistory(static_cast<Board*>(c->board())))
            lastCheckPoint = u->checkPoint(QStringLiteral("Move Vertex"));
        if (action == ActMoveArcMidpoint)
            filletActive = false;
        // moveVertex is given this snapshot at every step of the drag, so nothing from an earlier
        // drag may remain in it.
        snapshot.clear();
        // The press may map to no face although it hit a vertex or handle. pressPixel then takes
        // the vertex's own place, since a vertex drag ignores moves whose board or face differ
        // from pressPixel's.
        if (pressPixel.face < 0) {
            pressPixel.board = static_cast<Board*>(c->board());
            pressPixel.face = c->face();
            pressPixel.x = dragVertex->x();
            pressPixel.y = dragVertex->y();
        }
        // An action without a row here leaves the mode at ModeNone, so a new vertex action needs a
        // row as well as a case label.
        static const std::pair<HitAction, Mode> modes[] = {{ActMoveVertex, ModeMoveVertex},
                                                           {ActMoveArcMidpoint, ModeArcMidpoint},
                                                           {ActMoveCenter, ModeMoveCenter},
                                                           {ActMovePrevHandle, ModePrevHandle},
                                                           {ActMoveNextHandle, ModeNextHandle}};
        for (const auto& m : modes)
            if (m.first == action)
                mode = m.second;
        break;
    }
    case ActTab: mode = pressTab(); break;
    case ActPathTool:
        // Other path tools, and the trim tool with Shift, fall through to plain selection.
        if (tool == Tool::TrimTool && !shift) {
            mode = pressTrim();
            break;
        }
        [[fallthrough]];
    case ActForbidden:
    case ActSelect:
    default:
        // A press that hits nothing usable drops the reference and leaves the tool. The mode stays
        // unset, so no selection gesture begins.
        if (tool == Tool::MakeEqualTool) {
            clearEqualRef();
            if (EditorHost* h = EditorHost::instance(); h && inMainWindow())
                h->setTool(Tool::PointerTool);
            toolFinish();
            break;
        }
        // Whether this is a click or a band is still open: mouseMove turns it into a band past the
        // threshold, otherwise mouseRelease selects what lies under the press.
        mode = shift ? ModeTogglePressed : ModeSelectPressed;
        break;
    }
    // Fills in the selected board and face only while either is unset; a face already chosen is
    // not replaced by a press elsewhere.
    if ((!selBoard || selFaceIndex < 0) && pressPixel.board && pressPixel.face >= 0) {
        selBoard = pressPixel.board;
        selFaceIndex = pressPixel.face;
    }
    // A left press that gets this far disarms the repeat test, so two cancels with work between
    // them do not count as a repeat.
    rightClickArmed = false;
    return finishPress(event, mode);
}

// Sets the cursor and keeps hoverEndVertex in step with the hit, repainting only on a change.
// While a figure is being built the vertex is not cleared, because it also serves as the reference
// for the axis lock.
void BoardEditor::hoverCursor(const BoardPixel& p)
{
    // The open end a press would continue is shown highlighted.
    if (updateBoardCursor(p) == ActExtendFigure) {
        if (Vertex* v = pickedVertex(*this, p); v && v != hoverEndVertex) {
            hoverEndVertex = v;
            // The qualified call only asks Qt for a repaint and bypasses this class's own
            // update(bool).
            QOpenGLWidget::update();
        }
    } else if (!newFigure && hoverEndVertex) {
        hoverEndVertex = nullptr;
        QOpenGLWidget::update();
    }
}

// Carries on the gesture chosen by the press. The mode is a reference because a press turns into a
// drag here. An ignored move still returns true in the cases below, which keeps the base view from
// acting on it.
bool BoardEditor::mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& last)
{
    const QPoint at = ViewArea::roundedPosition(event->position());
    const int tool = currentTool();
    // The squared distance must reach 65, just over 8 pixels: a straight move of 8 gives 64 and is
    // still a click, while 8 and 1 give 65 and start the drag.
    const auto pastThreshold = [&]() {
        const int dx = at.x() - pressScreenX, dy = at.y() - pressScreenY;
        return dx * dx + dy * dy >= 65;
    };
    // Maps the pointer against the board and face of the press. Callers compare both with the
    // result and ignore the move when they differ.
    const auto mapOnPress = [&]() { return mapCoord(at.x(), at.y(), pressPixel.board, pressPixel.face); };
    // A view mode chosen from the keyboard (pan, zoom, turn) takes the drag.
    if (viewMode && mode != ModeRotating)
        mode = viewMode;
    // The shape builder follows the pointer over its regions; a stroke adds
    // those it crosses.
    if (mode == ModeShapeBuilder || (mode == ModeNone && tool == Tool::ShapeBuilderTool && inMainWindow())) {
        sbMove(mapCoord(at.x(), at.y(), nullptr, -1), mode == ModeShapeBuilder);
        return true;
    }
    switch (mode) {
    case ModeNone:
    case ModeFigureSize: {
        if (newFigure) {
            auto* b = static_cast<Board*>(newFigure->board());
            BoardPixel p = mapCoord(at.x(), at.y(), b, newFigure->face());
            if (p.board == b && p.face == newFigure->face()) {
                rubberPixel = p;
                connectTarget = nullptr;
                if (pathTool(tool))
                    connectTarget = findConnectible(b, p.face, nullptr);
                // A nearby open end takes precedence over the axis lock and the snap, since the
                // new point has to coincide with it.
                if (connectTarget) {
                    rubberPixel.x = connectTarget->x;
                    rubberPixel.y = connectTarget->y;
                } else {
                    if (controlHeld())
                        lockToAxis(hoverEndVertex ? hoverEndVertex : newFigure->last(Vertex::OutlinePoint),
                                   rubberPixel.x, rubberPixel.y);
                    mapToSnap(b, rubberPixel.x, rubberPixel.y, false);
                }
                QOpenGLWidget::update();
            }
            hoverCursor(p);
        } else {
            hoverCursor(mapCoord(at.x(), at.y(), nullptr, -1));
        }
        return true;
    }
    case ModeMoveVertex:
    case ModeFigureDrag: {
        if (!dragVertex)
            return true;
        BoardPixel p = mapOnPress();
        // When the pointer leaves the face of the press, the vertex stays at its last position
        // until the pointer returns.
        if (p.board != pressPixel.board || p.face != pressPixel.face)
            return true;
        double x = p.x, y = p.y;
        // The vertex is not moved in this case. From the next move on the drag runs as
        // ModeSmartHandle, which the release ends through endSmartHandle.
        if (dragVertex->vertexType == Vertex::OutlinePoint && tool == Tool::SmartBezierTool) {
            mode = ModeSmartHandle;
            return true;
        }
        // These points follow the raw pointer, with no snap, mirror clamp or search for an end to
        // join.
        if (dragVertex->vertexType == Vertex::RotationHandle || dragVertex->vertexType == Vertex::DistancePoint) {
            moveVertex(dragVertex, x, y, &snapshot);
            QOpenGLWidget::update();
            return true;
        }
        if (dragVertex->vertexType == Vertex::MidPoint) {
            double dx = x - dragVertex->x(), dy = y - dragVertex->y();
            Vertex* a = nullptr;
            Vertex* c = nullptr;
            dragVertex->findPeers(&a, &c);
            QList<Vertex*> peers{dragVertex};
            for (Vertex* v : {a, c})
                if (v)
                    peers.append(v);
            // A mid point is snapped together with its peers, so the offset is adjusted for all of
            // them and then added to the old position.
            distToGrid(peers, dx, dy);
            x = dragVertex->x() + dx;
            y = dragVertex->y() + dy;
        } else {
            // Control holds an end on its neighbour's horizontal or vertical.
            if (controlHeld() && dragVertex->isEndpoint()) {
                Vertex* a = nullptr;
                Vertex* c = nullptr;
                dragVertex->findPeers(&a, &c);
                // An end may have a peer on one side only, so whichever exists becomes the
                // reference.
                lockToAxis(a ? a : c, x, y);
            }
            mapToSnap(p.board, x, y, false);
            // The clamp follows the snap, so the snap cannot override the position it gives.
            if (auto* c = static_cast<Carving*>(dragVertex->carving))
                c->clampToMirrorAxis(dragVertex, x, y);
        }
        moveVertex(dragVertex, x, y, &snapshot);
        if (dragVertex->isEndpoint()) {
            connectTarget = findConnectible(p.board, p.face, dragVertex);
            // The vertex first goes to the snapped point and then onto a nearby open end. If that
            // second move fails the target is dropped, and the release will not try to join them.
            if (connectTarget && !dragVertex->moveTo(connectTarget, SolveInteractive, boardHistory(p.board)))
                connectTarget = nullptr;
        }
        QOpenGLWidget::update();
        return true;
    }
    case ModeSelectionPressed:
    case ModeMoveSelection:
    case ModeGroupPressed:
    case ModeMoveGroup: {
        // The first move makes this a drag, with no threshold as for figures and bands. A release
        // still in ModeSelectionPressed or ModeGroupPressed is therefore a plain click.
        if (mode == ModeSelectionPressed)
            mode = ModeMoveSelection;
        else if (mode == ModeGroupPressed)
            mode = ModeMoveGroup;
        const BoardPixel p = mapOnPress();
        if (p.board != pressPixel.board || p.face != pressPixel.face)
            return true;
        QList<Carving*> carvings = mode == ModeMoveGroup ? groupBox.carvings
                                                         : EditorUtil::selectedCarvings(p.board, p.face);
        double dx = p.x - pressPixel.x, dy = p.y - pressPixel.y;
        if (options.snapGrid || options.snapEdge)
            distToGrid(carvings, dx, dy);
        const D<double> moved = Carving::offset(carvings, dx, dy);
        if (moved.moved()) {
            // pressPixel advances by the distance really moved, not by the pointer's. If the
            // pointer is 13 units on and the carvings moved 10, the remaining 3 still count at the
            // next move.
            pressPixel.x += moved.dx;
            pressPixel.y += moved.dy;
            QOpenGLWidget::update();
        }
        return true;
    }
    case ModeAttachPressed:
    case ModeAttachDrag: {
        // The attach preview follows the pointer through the cursor update.
        if (mode == ModeAttachPressed && pastThreshold())
            mode = ModeAttachDrag;
        if (mode == ModeAttachDrag)
            setBoardCursor(mapCoord(at.x(), at.y(), nullptr, -1));
        return true;
    }
    case ModeSelectPressed:
    case ModeTogglePressed:
    case ModeRubberBand:
    case ModeRubberBandToggle: {
        if (mode == ModeSelectPressed || mode == ModeTogglePressed) {
            if (!pastThreshold())
                return true;
            // A plain band starts from an empty selection; a toggling band keeps the selection and
            // changes only the carvings it catches.
            mode = mode == ModeSelectPressed ? ModeRubberBand : ModeRubberBandToggle;
            if (mode == ModeRubberBand && pressPixel.board)
                pressPixel.board->clearSelected();
            bandToggled.clear();
        }
        const BoardPixel p = mapOnPress();
        if (!pressPixel.board || p.board != pressPixel.board || p.face != pressPixel.face)
            return true;
        const int x0 = int(pressPixel.x), y0 = int(pressPixel.y);
        rubberBand.board = p.board;
        rubberBand.face = p.face;
        // Dragging left or up puts the second corner before the first; normalized() restores their
        // order.
        rubberBand.rect = QRect(QPoint(x0, y0), QPoint(int(p.x), int(p.y))).normalized();
        // The result is rebuilt on every move. A toggling band first toggles back what the
        // previous step caught and then toggles what lies in the new rectangle, so a carving the
        // band has left returns to its former state.
        if (mode == ModeRubberBand)
            p.board->clearSelected();
        else
            for (Carving* c : std::as_const(bandToggled))
                doSelection(c, true, nullptr);
        bandToggled.clear();
        p.board->carvingsIn(p.face, x0, y0, int(p.x), int(p.y), &bandToggled);
        for (Carving* c : std::as_const(bandToggled))
            doSelection(c, mode == ModeRubberBandToggle, nullptr);
        QOpenGLWidget::update();
        return true;
    }
    case ModeFigurePressed:
    case ModeExtendPressed: {
        // Below the threshold the press remains a click: ModeFigurePressed then goes to
        // figureClick on release.
        if (!pastThreshold())
            return true;
        BoardPixel p = mapOnPress();
        mapToSnap(p.board, p.x, p.y, false);
        if (!p.board || p.board != pressPixel.board || p.face != pressPixel.face || !draggableFigureTool(tool))
            return true;
        const Tool t = Tool(tool);
        // Depends on the enumerator order from SquareTool to ScallopedRectangleTool. With a
        // dragVertex already set, these tools only move the preview point and create nothing.
        if (t >= Tool::SquareTool && t <= Tool::ScallopedRectangleTool && dragVertex) {
            if (newFigure && p.face == newFigure->face())
                rubberPixel = p;
            QOpenGLWidget::update();
            return true;
        }
        Carving* made = nullptr;
        if (newFigure && t == Tool::SmartBezierTool && connectTarget) {
            // A drag onto an open end closes the smart-Bezier figure there
            // with a smooth join.
            made = newFigure;
            // The new vertex is made at the open end's own coordinates, so both ends already
            // coincide when doConnect joins them.
            BoardPixel target = pressPixel;
            target.x = connectTarget->x;
            target.y = connectTarget->y;
            dragVertex = makeCarving(newFigure, nullptr, &target, t, true);
            newFigure = nullptr;
            hoverEndVertex = nullptr;
            if (dragVertex && doConnect(dragVertex, connectTarget)) {
                smoothJoinAt(dynamic_cast<Vertex*>(connectTarget));
                dragVertex = nullptr;
                connectTarget = nullptr;
                toolFinish();
                p.board->renderInBackground(true);
                // The figure is complete while the button is still down, so the mode is reset to
                // keep the release from finishing it a second time.
                mode = ModeNone;
                QOpenGLWidget::update();
                return true;
            }
            // When the join fails, the vertex just made stays and is dragged on as ModeFigureDrag
            // below.
            connectTarget = nullptr;
        } else if (newFigure) {
            made = newFigure;
            // With the smart Bezier tool the new point stays at the press, because the next move
            // passes into ModeSmartHandle; other tools put it at the pointer.
            dragVertex = makeCarving(newFigure, nullptr, t == Tool::SmartBezierTool ? &pressPixel : &p, t, true);
            // From here dragVertex stands for the figure; for point-by-point tools the release
            // gets the figure back from the vertex's carving.
            newFigure = nullptr;
            hoverEndVertex = nullptr;
        } else {
            Undo* u = boardHistory(p.board);
            if (u)
                u->checkPoint(QStringLiteral("Add Figure"));
            if (!pathTool(t))
                p.board->clearSelected();
            made = new Carving(p.board, p.face, Carving::VectorOutline);
            setCarvingName(made, t);
            drawVertex = nullptr;
            dragVertex = makeCarving(made, &pressPixel, sizedTool(t) ? nullptr : &p, t, false);
            made->setSelected(true, true);
            selBoard = p.board;
            selFaceIndex = p.face;
        }
        if (dragVertex) {
            // A second, unnamed checkpoint: lastCheckPoint now marks the state in which the new
            // point already exists, not the one before it.
            if (Undo* u = boardHistory(p.board))
                lastCheckPoint = u->checkPoint(QString());
            if (sizedTool(t)) {
                newFigure = made;
                // The preview starts at the press point itself, so the figure has no size until
                // the next move.
                rubberPixel = pressPixel;
                mode = ModeFigureSize;
            } else {
                mode = ModeFigureDrag;
            }
        }
        QOpenGLWidget::update();
        return true;
    }
    case ModeMoveTab: moveTabTo(at); return true;
    default:
        if (dragMove(event, mode, at))
            return true;
        return GLWin::mouseMove(event, mode, last);
    }
}

// Finishes the gesture. Drags have already changed the figures, so they are left with joining,
// rendering and refreshing; presses that never became drags are treated as clicks.
bool BoardEditor::mouseRelease(QMouseEvent* event, InputMode mode)
{
    const QPoint at = ViewArea::roundedPosition(event->position());
    const int tool = currentTool();
    const auto dragEnd = [&]() {
        if (pressPixel.face >= 0 && pressPixel.board)
            pressPixel.board->renderInBackground(true);
        update(true);
        snapshot.clear();
    };
    const auto join = [&]() {
        if (connectTarget && dragVertex && doConnect(dragVertex, connectTarget)) {
            dragVertex = nullptr;
            newFigure = nullptr;
            hoverEndVertex = nullptr;
        }
        // Cleared whether or not the join succeeded, so the next gesture does not inherit this
        // target.
        connectTarget = nullptr;
    };
    switch (mode) {
    case ModeMoveVertex: {
        // Taken before join(), which clears dragVertex on success, because keepMirrorUnion needs
        // the carving afterwards.
        Carving* moved = dragVertex ? static_cast<Carving*>(dragVertex->carving) : nullptr;
        join();
        keepMirrorUnion(moved);
        dragEnd();
        return true;
    }
    case ModeSmartHandle: endSmartHandle(); update(true); return true;
    case ModeShapeBuilder: commitShapeBuilder(); return true;
    case ModeAttachDrag: finishAttach(at); return true;
    case ModeAttachPressed: return true;
    case ModeMoveSelection:
    case ModeMoveGroup:
    case ModeArcMidpoint:
    case ModeMoveCenter:
    case ModePrevHandle:
    case ModeNextHandle: dragEnd(); return true;
    case ModeSelectionPressed:
    case ModeSelectPressed:
    case ModeTogglePressed:
    case ModeGroupPressed: {
        Board* b = pressPixel.board;
        Carving* c = nullptr;
        if (b && pressPixel.face >= 0) {
            const int tol = int(carvingTolerance());
            // The path search with its tolerance comes first; carvingAt is asked only when no path
            // is found.
            c = b->pathAt(pressPixel.face, int(pressPixel.x), int(pressPixel.y), tol, !pickAnyPath);
            if (!c)
                c = b->carvingAt(pressPixel.face, int(pressPixel.x), int(pressPixel.y));
        }
        if (c) {
            const int before = b->numSelected();
            if (mode != ModeTogglePressed)
                b->clearSelected();
            doSelection(c, mode == ModeTogglePressed, &pressPixel);
            // A toggling click that leaves the number of selected carvings unchanged needs no
            // refresh.
            if (b->numSelected() != before || mode != ModeTogglePressed)
                update(true);
        } else if (mode == ModeSelectPressed && selBoard && selBoard->numSelected() > 0) {
            // A plain click on nothing clears the selection of the selected board, which need not
            // be the board under the pointer. A toggling click leaves it alone.
            if (selBoard->clearSelected())
                update(true);
        }
        return true;
    }
    case ModeRubberBand:
    case ModeRubberBandToggle:
        // A negative face marks the band as gone.
        rubberBand.face = -1;
        update(true);
        return true;
    // The press has already made the carving the figure under construction, so a mere click on an
    // open end waits for the next point.
    case ModeExtendPressed: return true;
    case ModeFigureSize:
        // Tested before makeCarving sets the size, so a refused figure is still unsized and a
        // later click can finish it through figureClick.
        if (newFigure && refuseTinyFigure(*this, newFigure, rubberPixel, tool)) {
            // It follows the pointer until a click sizes it.
            update(true);
            return true;
        }
        if (newFigure) {
            // The size comes from rubberPixel, the last point previewed, so the figure matches
            // what was shown and not the raw release position.
            makeCarving(newFigure, nullptr, &rubberPixel, Tool(tool), false);
            if (auto* b = static_cast<Board*>(newFigure->board()))
                b->renderInBackground(true);
            newFigure = nullptr;
            hoverEndVertex = nullptr;
            toolFinish();
        }
        update(true);
        return true;
    case ModeFigureDrag:
        if (continuing(tool) && dragVertex) {
            if (connectTarget && doConnect(dragVertex, connectTarget)) {
                newFigure = nullptr;
                dragVertex = nullptr;
                connectTarget = nullptr;
                hoverEndVertex = nullptr;
                toolFinish();
                update(true);
                return true;
            }
            // The end was not joined, so the figure is taken up again and its preview runs on from
            // the pointer.
            newFigure = static_cast<Carving*>(dragVertex->carving);
            BoardPixel p = mapCoord(at.x(), at.y(), static_cast<Board*>(newFigure->board()), newFigure->face());
            mapToSnap(p.board, p.x, p.y, false);
            rubberPixel = p;
            update(true);
            return true;
        }
        if (!newFigure)
            toolFinish();
        join();
        dragEnd();
        return true;
    case ModeFigurePressed: return figureClick(at);
    case ModeMoveTab: releaseTab(); return true;
    case ModePan:
    case ModeRotate:
    // Replaces the pan or rotate cursor that finishPress set.
    case ModeRotating: setBoardCursor(); return GLWin::mouseRelease(event, mode);
    default:
        if (dragRelease(event, mode))
            return true;
        return GLWin::mouseRelease(event, mode);
    }
}

// Handles a figure press released before it became a drag. It adds a point to the figure under
// construction, places a one-click object, or starts a new figure from its first point. The point
// is pressPixel, which mousePress has already snapped, not the release position.
bool BoardEditor::figureClick(const QPoint& at)
{
    const Tool tool = Tool(currentTool());
    BoardPixel p = pressPixel;
    if (newFigure) {
        auto* b = static_cast<Board*>(newFigure->board());
        if (pathTool(tool)) {
            connectTarget = findConnectible(b, newFigure->face(), nullptr);
            if (connectTarget) {
                p.x = connectTarget->x;
                p.y = connectTarget->y;
                p.board = b;
                p.face = newFigure->face();
            }
        } else {
            connectTarget = nullptr;
        }
        if (controlHeld()) {
            const Vertex* ref = hoverEndVertex ? hoverEndVertex : newFigure->last(Vertex::OutlinePoint);
            if (ref) {
                // The smaller deviation is dropped: from a reference at 0,0 a click at 30,10
                // becomes 30,0 and one at 10,30 becomes 0,30. Equal deviations give a horizontal
                // line.
                if (std::fabs(p.y - ref->y()) <= std::fabs(p.x - ref->x()))
                    p.y = ref->y();
                else
                    p.x = ref->x();
            }
        }
        // A click on another board or face is swallowed, and the figure stays under construction.
        if (p.board != b || p.face != newFigure->face())
            return true;
        if (refuseTinyFigure(*this, newFigure, p, int(tool)))
            return true;
        if ((tool == Tool::SquareTool || tool == Tool::RectangleTool) && dragVertex) {
            BoardPixel r = mapCoord(at.x(), at.y(), b, newFigure->face());
            // makeCarving is given both corners again below, so the first outline point has to go
            // or it would be there twice.
            if (Vertex* first = newFigure->first(Vertex::OutlinePoint))
                newFigure->delVertex(first);
            makeCarving(newFigure, &pressPixel, &r, tool, false);
            cancelAction();
        } else {
            dragVertex = makeCarving(newFigure, nullptr, &p, tool, false);
        }
        if (connectTarget) {
            if (!doConnect(dragVertex, connectTarget)) {
                auto* v = dynamic_cast<Vertex*>(connectTarget);
                // If the join is refused and the target belongs to the same carving, the point
                // just added is deleted, so the figure does not keep two points at one place.
                if (v && dragVertex && v->carving == dragVertex->carving)
                    newFigure->delVertex(dragVertex);
            }
            // A joined figure is finished below, even with a point-by-point tool; without a join
            // such a tool leaves here and waits for the next click.
            connectTarget = nullptr;
        } else if (continuing(tool)) {
            update(true);
            return true;
        }
        newFigure = nullptr;
        hoverEndVertex = nullptr;
        drawVertex = nullptr;
        dragVertex = nullptr;
        toolFinish();
        b->renderInBackground(true);
        update(true);
        return true;
    }
    if (!draggableFigureTool(tool) || tool == Tool::GearTool) {
        oneClickObject(tool, p);
        return true;
    }
    Board* b = p.board;
    if (!b || p.face < 0)
        return true;
    // Set before the carving is created, so the step takes back the figure together with its first
    // point.
    if (Undo* u = boardHistory(b))
        u->checkPoint(QStringLiteral("Add Figure"));
    if (!pathTool(tool))
        b->clearSelected();
    newFigure = new Carving(b, p.face, Carving::VectorOutline);
    setCarvingName(newFigure, tool);
    drawVertex = nullptr;
    // Only the first point is known yet. The next click finds newFigure set and supplies the
    // second one through the branch above.
    makeCarving(newFigure, &p, nullptr, tool, false);
    newFigure->setSelected(true, true);
    selBoard = b;
    selFaceIndex = p.face;
    rubberPixel = p;
    update(true);
    return true;
}

// The drags that reshape one part of a figure or the whole selection: arc
// bulges and centres, rounded-rectangle corners and fillets, Bezier handles,
// sine and spiral edges, the group box's scale handles and rotate ring, and
// the presses that start them.
#include "editor/BoardEditor.h"

#include "editor/EditorHost.h"
#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingRotate.h"
#include "carving/Cut.h"
#include "carving/RoundedRect.h"
#include "constraints/CenterPt.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "geometry/PointFunctions.h"
#include "geometry/Quaternion.h"
#include "geometry/Vector3d.h"
#include "widgets/AnchorGroupDialog.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QMouseEvent>

#include <cmath>

namespace {

using EditorUtil::carvingOf;
using EditorUtil::roundHalfAway;

constexpr double Pi = 3.14159265358979323846;

// A null board gives a null history, so callers test the result and simply take no checkpoint when
// there is nothing to record into.
Undo* historyOf(Board* b)
{
    return b ? b->undoHistory() : nullptr;
}

// Null for a null vertex as well as for one that belongs to no figure.
Board* boardOf(const Vertex* v)
{
    return v && v->carving ? static_cast<Board*>(static_cast<Carving*>(v->carving)->board()) : nullptr;
}

// A figure of one construction point whose outline is all arcs, more than three.
bool isRoundFigure(const Carving* c)
{
    if (c->carvingType() != Carving::VectorOutline)
        return false;
    int arcs = 0;
    bool construction = false;
    for (const Vertex* v : c->vertices()) {
        if (v->vertexType == Vertex::ConstructionPoint)
            construction = true;
        else if (v->vertexType == Vertex::OutlinePoint) {
            // One outline segment that is not an arc settles the answer, whatever the remaining
            // vertices are. Four arcs around a construction point pass; three arcs, or four arcs
            // and a line, do not.
            if (v->form != Vertex::ArcForm)
                return false;
            ++arcs;
        }
    }
    return construction && arcs > 3;
}

} // namespace

// Returns the angle in radians, brought into the range above -Pi up to and including Pi. With
// control held it is first rounded to a multiple of 15 degrees: 200 degrees is 13.33 steps,
// becomes 13 steps or 195 degrees, and is returned as -165.
double BoardEditor::snapRotation(double angle, bool control)
{
    if (control) {
        const double step = 0.2617993877991494; // 15 degrees
        if (std::fabs(angle) < 0.017453292519943295)
            angle = 0;
        else
            angle = roundHalfAway(angle / step) * step;
    }
    // The caller passes the difference of two atan2 results, which can reach almost a full turn
    // either way, so the wrap is needed even without snapping.
    while (angle > Pi)
        angle -= 2 * Pi;
    while (angle <= -Pi)
        angle += 2 * Pi;
    return angle;
}

// Flattens the smaller of the two offsets from ref, in place. With ref at (10, 10), the point (17,
// 12) becomes (17, 10). Equal offsets keep x and flatten y; a null ref leaves the point as it is.
void BoardEditor::lockToAxis(const Vertex* ref, double& x, double& y)
{
    if (!ref)
        return;
    if (std::fabs(y - ref->y()) <= std::fabs(x - ref->x()))
        y = ref->y();
    else
        x = ref->x();
}

// ---- Presses ----

bool BoardEditor::dragPress(HitAction action, QMouseEvent* event, const QPoint& at, InputMode* mode)
{
    (void)event;
    // A press may hit nothing pickable, so kind and data fall back to 0 and null, and the cases
    // below must cope with a null data.
    const PickObject* picked = pressedPick();
    const int kind = picked ? picked->type : 0;
    void* data = picked ? picked->data : nullptr;
    switch (action) {
    case ActSetAmplitude:
    case ActSetWavelength: {
        dragVertex = static_cast<Vertex*>(data);
        Carving* c = carvingOf(dragVertex);
        // Without a figure there is no board or face to drag on, so the press is consumed and no
        // drag starts.
        if (!c) {
            dragVertex = nullptr;
            *mode = ModeHandled;
            return true;
        }
        dragPickKind = kind;
        pressPixel.board = static_cast<Board*>(c->board());
        pressPixel.face = c->face();
        if (Undo* u = historyOf(pressPixel.board))
            lastCheckPoint = u->checkPoint(action == ActSetAmplitude ? QStringLiteral("Set Amplitude")
                                                                     : QStringLiteral("Set Wavelength"));
        *mode = action == ActSetAmplitude ? ModeAmplitude : ModeWavelength;
        return true;
    }
    // Every early exit leaves ModeHandled, so the press is used up without a drag. ModeScaleGroup
    // is set only once the checkpoint, the handle and the copy of the box are all in place.
    case ActScaleGroup: {
        *mode = ModeHandled;
        if (!groupBox.shown() || !groupBox.board)
            return true;
        // The press may have been resolved against another board or face. It is mapped again onto
        // the box's own face, and the drag is given up if it still does not land there.
        if (pressPixel.board != groupBox.board || pressPixel.face != groupBox.face)
            pressPixel = mapCoord(at.x(), at.y(), groupBox.board, groupBox.face);
        if (pressPixel.board != groupBox.board || pressPixel.face != groupBox.face)
            return true;
        // Taken before anything is scaled, because scaleGroupTo returns to this checkpoint on each
        // move.
        if (Undo* u = historyOf(groupBox.board))
            lastCheckPoint = u->checkPoint(QStringLiteral("Scale Figures"));
        snapshot.clear();
        // For this action data is not a pointer to an object but the handle's number stored in a
        // pointer.
        groupBox.initScale(long(reinterpret_cast<intptr_t>(data)), pressPixel.x, pressPixel.y);
        // Copied after initScale so that the copy holds what that call records. Each move starts
        // over from this copy.
        groupBoxAtPress = groupBox;
        *mode = ModeScaleGroup;
        return true;
    }
    case ActRotateGroup: {
        *mode = ModeNone;
        // A refused group leaves ModeNone, but the press still counts as dealt with.
        if (!startGroupRotation())
            return true;
        if (pressPixel.board != groupBox.board || pressPixel.face != groupBox.face)
            pressPixel = mapCoord(at.x(), at.y(), groupBox.board, groupBox.face);
        *mode = ModeRotateGroup;
        return true;
    }
    case ActReverseCut: {
        *mode = ModeNone;
        Carving* c = findSelected(pressPixel, false);
        Cut* cut = c ? c->currentCut : nullptr;
        if (!cut)
            return true;
        // The reversal is complete at the press, so the checkpoint is not kept in lastCheckPoint:
        // no later move has to return to it.
        if (Undo* u = historyOf(pressPixel.board))
            u->checkPoint(QStringLiteral("Reverse Cut"));
        cut->setCutReversed(!cut->cutReversed, true);
        c->updateCarving(0);
        update(false);
        return true;
    }
    case ActAnchorGroup: {
        *mode = ModeNone;
        qWarning("*** ActAnchorGroup");
        if (!anchorDialog)
            return true;
        // The dialog gets its position in inches. At 1000 units per inch a vertex at x = 2500 is
        // passed as 2.5. A pick that is not a vertex passes (0, 0), and a press with no pick
        // leaves the dialog's position alone.
        if (pressPixel.pickIndex >= 0) {
            double x = 0, y = 0;
            if (kind == BoardPick::PickVertex && data) {
                auto* v = static_cast<Vertex*>(data);
                const Board* b = boardOf(v);
                const double upi = b ? double(b->unitsPerInch()) : 1.0;
                x = v->x() / upi;
                y = v->y() / upi;
                qInfo("picked vertex at (%f, %f)", x, y);
            }
            anchorDialog->setVertexPosition(x, y);
        }
        anchorDialog->raise();
        return true;
    }
    case ActRotateBundle:
    case ActScaleBundle:
        if (Undo* u = historyOf(pressPixel.board))
            lastCheckPoint = u->checkPoint(action == ActRotateBundle ? QStringLiteral("Rotate Bundle")
                                                                     : QStringLiteral("Scale Bundle"));
        *mode = action == ActRotateBundle ? ModeRotateBundle : ModeScaleBundle;
        return true;
    case ActLookAt: {
        *mode = ModeNone;
        Board* b = pressPixel.board;
        // Only rotary or fourth-axis boards are turned, as x there stands for a position around
        // the axis. The tool finishes either way.
        if (b && (b->isRotary() || b->fourthAxisWork()) && pressPixel.face >= 0)
            lookAt(b, pressPixel.x);
        toolFinish();
        return true;
    }
    default: return false;
    }
}

// Turns the other window's view so that position x faces the viewer. The width of face 0 counts as
// one full turn about the y axis: x = 0 gives 180 degrees, a quarter of the width 90, the middle 0
// and the far edge -180.
void BoardEditor::lookAt(Board* b, double x)
{
    EditorHost* h = EditorHost::instance();
    BoardWin* slave = h ? h->slaveWin() : nullptr;
    // Testing for not greater than zero also turns away a NaN width, and keeps the division below
    // valid.
    const double length = b ? b->faceWidth(0) : 0;
    if (!slave || !(length > 0))
        return;
    const double degrees = (x / length - 0.5) * -360.0;
    slave->arcBall().setRotation(TykMath::Quaternion(TykMath::Vector3d(0, 1, 0), degrees * Pi / 180));
    slave->update(true);
}

// Checks every figure before it creates any state, so a refusal leaves groupRotate and rotation
// untouched. One figure that has siblings, is a mirror or is of another type refuses the whole
// group.
bool BoardEditor::startGroupRotation()
{
    if (!groupBox.shown() || !groupBox.board)
        return false;
    for (Carving* c : std::as_const(groupBox.carvings)) {
        const int t = c->carvingType();
        if (!c->siblings().isEmpty() || c->isMirror() ||
            !(t == Carving::PatternCarving || t == Carving::VectorOutline || t == Carving::OvalOutline ||
              t == Carving::PathCarving))
            return false;
    }
    const double cx = (double(groupBox.left) + double(groupBox.right)) / 2;
    const double cy = (double(groupBox.top) + double(groupBox.bottom)) / 2;
    groupRotate = std::make_unique<CarvingRotate>(groupBox.carvings, TykMath::Point2d(cx, cy));
    rotation.active = true;
    rotation.u = cx;
    rotation.v = cy;
    // Half the diagonal of the box, so the ring passes through its corners: a box of 30 by 40
    // gives 25.
    rotation.radius = std::hypot(double(groupBox.right) - double(groupBox.left),
                                 double(groupBox.bottom) - double(groupBox.top)) / 2;
    rotation.angle = 0;
    return true;
}

// ---- Moves ----

bool BoardEditor::dragMove(QMouseEvent* event, InputMode& mode, const QPoint& at)
{
    (void)event;
    // The pointer on the face of the dragged vertex's figure; false when the
    // pointer is off that face.
    const auto onDraggedFigure = [&](BoardPixel& p) {
        // Looked up on each move, as the result decides which board and face the pointer is mapped
        // to.
        Carving* c = carvingOf(dragVertex);
        if (!c)
            return false;
        p = mapCoord(at.x(), at.y(), static_cast<Board*>(c->board()), c->face());
        return p.board == static_cast<Board*>(c->board()) && p.face == c->face();
    };
    switch (mode) {
    case ModeArcMidpoint:
    case ModeMoveCenter: {
        BoardPixel p;
        // The mode is still handled when the pointer leaves the face; the figure just keeps the
        // shape of the last good move.
        if (!onDraggedFigure(p))
            return true;
        arcDragTo(dragVertex, mode == ModeArcMidpoint, p.x, p.y);
        // The qualified call asks Qt for a plain repaint and bypasses this class's own update,
        // which takes a flag.
        QOpenGLWidget::update();
        return true;
    }
    case ModePrevHandle:
    case ModeNextHandle:
    case ModeSmartHandle: {
        BoardPixel p;
        if (!onDraggedFigure(p))
            return true;
        handleDragTo(dragVertex, mode, p.x, p.y);
        QOpenGLWidget::update();
        return true;
    }
    case ModeAmplitude:
    case ModeWavelength: {
        BoardPixel p;
        if (!onDraggedFigure(p))
            return true;
        // When the line did not move, nothing is repainted. When it did, the press board and face
        // are brought in line because dragRelease picks the board to render from them.
        if (moveConsLine(dragVertex, dragPickKind, p.x, p.y)) {
            pressPixel.board = p.board;
            pressPixel.face = p.face;
            QOpenGLWidget::update();
        }
        return true;
    }
    case ModeScaleGroup: {
        if (!groupBox.shown() && !groupBoxAtPress.shown())
            return true;
        // Mapped against the box as pressed, since groupBox itself is overwritten during each
        // move.
        const BoardPixel p = mapCoord(at.x(), at.y(), groupBoxAtPress.board, groupBoxAtPress.face);
        if (p.board != groupBoxAtPress.board || p.face != groupBoxAtPress.face)
            return true;
        scaleGroupTo(p.x, p.y);
        QOpenGLWidget::update();
        return true;
    }
    case ModeRotateGroup: {
        if (!groupRotate)
            return true;
        const BoardPixel p = mapCoord(at.x(), at.y(), pressPixel.board, pressPixel.face);
        if (p.board != pressPixel.board || p.face != pressPixel.face)
            return true;
        rotateGroupTo(p.x, p.y, controlHeld());
        QOpenGLWidget::update();
        return true;
    }
    default: return false;
    }
}

// The angle is the whole turn since the press, not a step since the last move, so pressPixel has
// to keep the press position during the drag.
void BoardEditor::rotateGroupTo(double x, double y, bool control)
{
    if (!groupRotate)
        return;
    const double cx = rotation.u, cy = rotation.v;
    // Both directions are taken from the box centre with y negated. With the centre at (0, 0), a
    // press at (10, 0) and the pointer at (0, -10), the turn is 90 degrees. A move from 170 to
    // -170 degrees gives -340, which snapRotation turns into 20.
    const double a = std::atan2(-(y - cy), x - cx) - std::atan2(-(pressPixel.y - cy), pressPixel.x - cx);
    const double angle = snapRotation(a, control);
    groupRotate->rotateTo(angle);
    rotation.angle = angle;
}

// Each move undoes the previous one and scales afresh from the press, so rounding does not build
// up over a long drag.
void BoardEditor::scaleGroupTo(double x, double y)
{
    Board* b = groupBoxAtPress.board;
    Undo* u = historyOf(b);
    if (u && lastCheckPoint)
        u->undo(lastCheckPoint, true);
    // Follows the undo, so that the box and its figures are both back in their press state before
    // anything is measured.
    groupBox = groupBoxAtPress;
    // Handle numbers are angles: multiples of 90 are the sides, others such as 45 the corners.
    // Corners set the flag, and so does a single round figure in the group.
    bool keep = groupBox.handle % 90 != 0;
    for (Carving* c : std::as_const(groupBox.carvings))
        keep = keep || isRoundFigure(c);
    // A side handle scales along one axis, so the other coordinate is pinned to the press and
    // sideways drift of the pointer counts as no movement.
    if (groupBox.handle == 0 || groupBox.handle == 180)
        x = pressPixel.x;
    else if (groupBox.handle == 90 || groupBox.handle == 270)
        y = pressPixel.y;
    for (Carving* c : std::as_const(groupBox.carvings))
        if (isRoundedRect(c))
            rrRadiiDisagreement(c, "drag frame START (reset did not restore)");
    // Read after the undo and before the scaling, so these are the radii at the press. The fixup
    // needs them because scaling reshapes the corners along with the rest.
    const QHash<Carving*, double> radii = captureRoundedRectRadii();
    groupBox.scale(pressPixel.x, pressPixel.y, x, y, keep, u, &snapshot);
    applyRoundedRectFixup(radii);
    for (Carving* c : std::as_const(groupBox.carvings))
        if (isRoundedRect(c))
            rrRadiiDisagreement(c, "drag frame END (refit did not settle it)");
    // Comes last so that the bounds are taken from the refitted outlines.
    groupBox.refreshBounds();
}

void BoardEditor::handleDragTo(Vertex* v, InputMode mode, double x, double y)
{
    Carving* c = carvingOf(v);
    if (!c)
        return;
    Vertex* prev = nullptr;
    Vertex* next = nullptr;
    v->findPeers(&prev, &next);
    if (mode == ModeSmartHandle) {
        // The two handles mirror each other through the vertex. With the vertex at (10, 10) and
        // the pointer at (13, 14), the previous handle goes to (7, 6).
        v->setNextBezierControlPoint(x, y, &snapshot);
        v->setPrevBezierControlPoint(2 * v->x() - x, 2 * v->y() - y, &snapshot);
        c->setDirty();
        return;
    }
    // The next handle shapes the segment that starts here, the previous one
    // the segment that ends here.
    const bool nextSide = mode == ModeNextHandle;
    // A segment's form is stored on the vertex where it starts, so the segment ending here is
    // judged by prev and the one starting here by v itself.
    const bool otherBezier = nextSide ? prev && prev->form == Vertex::BezierForm : v->form == Vertex::BezierForm;
    // With no neighbour on the other side, or with a plain join, the dragged handle moves without
    // touching the opposite one.
    const bool alone = (nextSide ? !prev : !next) || v->join == Vertex::PlainJoin;
    if (alone || v->join == Vertex::TangentJoin) {
        if (nextSide)
            v->setNextBezierControlPoint(x, y, &snapshot);
        else
            v->setPrevBezierControlPoint(x, y, &snapshot);
    }
    if (!alone && v->join == Vertex::TangentJoin && otherBezier) {
        double ox = 0, oy = 0;
        if (nextSide)
            v->getPrevBezierControlPoint(ox, oy);
        else
            v->getNextBezierControlPoint(ox, oy);
        // A tangent join turns the opposite handle to stay in line but keeps its own length. With
        // the vertex at (0, 0), an opposite length of 10 and the pointer at (3, 4), that handle
        // goes to (-6, -8).
        const double len = std::hypot(ox - v->x(), oy - v->y());
        const double dx = x - v->x(), dy = y - v->y();
        const double d = std::hypot(dx, dy);
        // A pointer right on the vertex gives no direction, so the opposite handle stays where it
        // is.
        if (d > 1e-9) {
            const double hx = v->x() - dx / d * len, hy = v->y() - dy / d * len;
            if (nextSide)
                v->setPrevBezierControlPoint(hx, hy, &snapshot);
            else
                v->setNextBezierControlPoint(hx, hy, &snapshot);
        }
    }
    c->setDirty();
}

// Turns the pointer position into one radius for all the corners. Returns false and changes
// nothing unless the figure has exactly eight outline vertices and two construction points.
bool BoardEditor::cornerRadiusDragTo(Carving* c, double x, double y)
{
    QList<Vertex*> outline, construction;
    for (Vertex* v : c->vertices()) {
        if (v->vertexType == Vertex::OutlinePoint)
            outline.append(v);
        else if (v->vertexType == Vertex::ConstructionPoint)
            construction.append(v);
    }
    if (outline.size() != 8 || construction.size() != 2)
        return false;
    // All distances are measured along the u and v axes of this frame, with the two construction
    // points as opposite corners.
    const RrFrame f = rrFrame(construction, outline);
    const double u0 = f.u(construction[0]->x(), construction[0]->y());
    const double v0 = f.v(construction[0]->x(), construction[0]->y());
    const double u1 = f.u(construction[1]->x(), construction[1]->y());
    const double v1 = f.v(construction[1]->x(), construction[1]->y());
    const double umin = std::min(u0, u1), umax = std::max(u0, u1);
    const double vmin = std::min(v0, v1), vmax = std::max(v0, v1);
    const double pu = f.u(x, y), pv = f.v(x, y);
    // Inward from the two sides of the nearest corner, along its diagonal.
    const double du = std::fabs(pu - umin) <= std::fabs(pu - umax) ? pu - umin : umax - pu;
    const double dv = std::fabs(pv - vmin) <= std::fabs(pv - vmax) ? pv - vmin : vmax - pv;
    // Projects the two inward distances onto the corner's diagonal. A pointer 10 in from both
    // sides gives 14.14; one outside the corner gives 0.
    const double d = std::max(0.0, (du + dv) * 0.7071067811865475);
    const bool rounded = outline[1]->isArcReversed();
    // On a rounded corner the arc's midpoint lies r * (sqrt 2 - 1) from the corner, so d is
    // multiplied by sqrt 2 + 1: 14.14 gives about 34.14. Otherwise the arc is centred on the
    // corner and the distance is the radius.
    double r = rounded ? d * 2.414213562373095 : d;
    // Stays just under half the shorter side so that neighbouring arcs do not meet. The lower
    // limit is applied second and therefore wins on a tiny rectangle.
    r = std::min(r, std::min(umax - umin, vmax - vmin) / 2 - 0.01);
    r = std::max(r, 0.01);
    const auto* b = static_cast<const Board*>(c->board());
    // Remembered in inches, one slot for each corner style.
    if (b && b->unitsPerInch() > 0)
        cornerRadius[rounded ? 0 : 1] = r / double(b->unitsPerInch());
    return rrRefit(c, r, r);
}

// Reshapes a corner arc so that it stays tangent to the straight lines on both sides while its
// midpoint follows the pointer. The first move works out the corner and caches it; later moves
// reuse it. On false no point has been changed, and arcDragTo falls back to setting the centre.
bool BoardEditor::filletDragTo(Vertex* arc, double x, double y)
{
    Vertex* prev = nullptr;
    Vertex* next = nullptr;
    arc->findPeers(&prev, &next);
    Carving* c = carvingOf(arc);
    if (!filletActive) {
        Vertex* beyond = nullptr;
        if (next) {
            Vertex* dummy = nullptr;
            next->findPeers(&dummy, &beyond);
        }
        // The vertices run prev, arc, next, beyond: a line, the arc, then another line. Both lines
        // are needed to find the corner that the arc replaces.
        if (!c || arc->cornerStyle == 0 || !arc->centerPt || !prev || !next || !beyond ||
            prev->form != Vertex::LineForm || next->form != Vertex::LineForm)
            return false;
        // Where the two straight lines meet.
        const double x1 = prev->x(), y1 = prev->y(), x2 = arc->x(), y2 = arc->y();
        const double x3 = beyond->x(), y3 = beyond->y(), x4 = next->x(), y4 = next->y();
        const double det = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
        // Parallel lines have no meeting point, and det is the divisor below.
        if (std::fabs(det) < 1e-12)
            return false;
        const double p = x1 * y2 - y1 * x2, q = x3 * y4 - y3 * x4;
        const double cx = (p * (x3 - x4) - (x1 - x2) * q) / det, cy = (p * (y3 - y4) - (y1 - y2) * q) / det;
        const double l1 = std::hypot(x1 - cx, y1 - cy), l2 = std::hypot(x3 - cx, y3 - cy);
        if (!(l1 > 1e-6 && l2 > 1e-6))
            return false;
        Fillet fl;
        fl.cx = cx;
        fl.cy = cy;
        fl.u1x = (x1 - cx) / l1;
        fl.u1y = (y1 - cy) / l1;
        fl.u2x = (x3 - cx) / l2;
        fl.u2y = (y3 - cy) / l2;
        fl.len1 = l1;
        fl.len2 = l2;
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
        // return NaN.
        const double dot = std::clamp(fl.u1x * fl.u2x + fl.u1y * fl.u2y, -1.0, 1.0);
        fl.a = std::acos(dot) / 2;
        const double bx = fl.u1x + fl.u2x, by = fl.u1y + fl.u2y, bl = std::hypot(bx, by);
        const double cross = fl.u1x * fl.u2y - fl.u1y * fl.u2x;
        // Rejects corners that are nearly straight or folded back. The upper bound on the half
        // angle keeps its sine below 1, so 1 - s can be divided by later.
        if (std::fabs(cross) <= 1e-4 || !(fl.a > 0.02 && fl.a < 1.5697963267948967) || std::sin(fl.a) <= 1e-4 ||
            bl <= 1e-6)
            return false;
        fl.bx = bx / bl;
        fl.by = by / bl;
        fl.far1 = prev;
        fl.far2 = beyond;
        fl.far1x = x1;
        fl.far1y = y1;
        fl.far2x = x3;
        fl.far2y = y3;
        fillet = fl;
        filletActive = true;
    }
    const Fillet& fl = fillet;
    Undo* u = arc->history();
    // The far ends return to their cached positions, because the directions and lengths in the
    // cache hold only for those.
    fl.far1->ConsPoint::set(fl.far1x, fl.far1y, u);
    fl.far2->ConsPoint::set(fl.far2x, fl.far2y, u);
    const double s = std::sin(fl.a);
    // Distance from the corner to the arc's midpoint along the bisector. The minimum of 1 leaves a
    // small arc even when the pointer is behind the corner.
    const double t = std::max(1.0, (x - fl.cx) * fl.bx + (y - fl.cy) * fl.by);
    double r = t * s / (1 - s);
    double len = r / std::tan(fl.a);
    const double most = std::max(1.0, std::min(fl.len1, fl.len2) - 1);
    // The tangent points must stay on the shorter line, one unit short of its end: lengths 100 and
    // 60 allow 59. The radius is then recomputed from the capped length to keep the arc tangent.
    if (len > most) {
        len = most;
        r = len * std::tan(fl.a);
    }
    arc->ConsPoint::set(std::round(fl.cx + fl.u1x * len), std::round(fl.cy + fl.u1y * len), u);
    next->ConsPoint::set(std::round(fl.cx + fl.u2x * len), std::round(fl.cy + fl.u2y * len), u);
    arc->centerPt->ConsPoint::set(std::round(fl.cx + fl.bx * r / s), std::round(fl.cy + fl.by * r / s), u);
    arc->centerPt->radius.set(roundHalfAway(r), u);
    c->setDirty();
    return true;
}

void BoardEditor::arcDragTo(Vertex* v, bool midpoint, double x, double y)
{
    Carving* c = carvingOf(v);
    Vertex* prev = nullptr;
    Vertex* next = nullptr;
    if (v)
        v->findPeers(&prev, &next);
    if (!c || !next)
        return;
    Board* b = static_cast<Board*>(c->board());
    Undo* u = historyOf(b);
    // Puts the figure back to its state at the press, so what follows always reshapes the original
    // arc and not the result of the last move.
    if (u && lastCheckPoint)
        u->undo(lastCheckPoint, true);

    TykMath::Point2d centre;
    double tx = x, ty = y;
    if (midpoint) {
        // When no circle passes through both ends and the pointer, the move ends here with the
        // figure in its checkpoint state.
        if (!TykMath::findCenter({v->x(), v->y()}, {next->x(), next->y()}, {x, y}, &centre))
            return;
    } else {
        // Dragging a centre snaps to a connectible point if one is found. The target is cleared
        // when there is none, so an old one does not linger.
        connectTarget = v->centerPt ? findConnectible(b, c->face(), v->centerPt) : nullptr;
        if (connectTarget) {
            tx = connectTarget->x;
            ty = connectTarget->y;
        }
        centre = {tx, ty};
    }

    // A corner of a rounded or scalloped rectangle sets the corner radius.
    if (v->form == Vertex::ArcForm && isRoundedRect(c)) {
        cornerRadiusDragTo(c, x, y);
        return;
    }
    if (midpoint && v->cornerStyle == 0) {
        const double chordX = next->x() - v->x(), chordY = next->y() - v->y();
        // The sign tells which side of the chord the pointer is on. With v at (0, 0), next at (10,
        // 0) and the pointer at (5, 3) it is 30, so the arc is reversed. A mirror across one axis
        // swaps the sides, hence the flip below.
        const double cross = chordX * (y - v->y()) - chordY * (x - v->x());
        bool reversed = cross > 0;
        const int m = c->mirrorType();
        if (c->isMirror() && (m == Carving::MirrorX || m == Carving::MirrorY))
            reversed = !reversed;
        v->reverseArc(reversed, true);
    }
    if (!midpoint && v->hasCenter()) {
        bool otherCentre = false;
        for (Vertex* w : c->vertices())
            if (w != v && w->form == Vertex::ArcForm && w->centerPt && w->hasCenter())
                otherCentre = true;
        // When another arc also has a centre, the whole figure is moved instead of one arc being
        // reshaped. A centre taken from (100, 50) to (120, 45) shifts everything by (20, -5).
        if (otherCentre) {
            const D<double> at = v->center();
            QList<Carving*> one{c};
            Carving::offset(one, Dim(tx - at.dx), Dim(ty - at.dy));
            return;
        }
    }
    if (midpoint && v->cornerStyle != 0 && filletDragTo(v, x, y))
        return;
    v->setCenter(centre.x, centre.y, true, &snapshot);
}

// ---- Releases ----

bool BoardEditor::dragRelease(QMouseEvent* event, InputMode mode)
{
    (void)event;
    // Shared end of the drags that change the carved shape: the board is rendered again only if
    // the press refers to a real face, and the snapshot is dropped so that it does not carry into
    // the next drag.
    const auto dragEnd = [&]() {
        if (pressPixel.face >= 0 && pressPixel.board)
            pressPixel.board->renderInBackground(true);
        update(true);
        snapshot.clear();
    };
    switch (mode) {
    case ModeAmplitude:
    case ModeWavelength:
    case ModeScaleGroup: dragEnd(); return true;
    case ModeSmartHandle:
        if (dragVertex) {
            newFigure = carvingOf(dragVertex);
            double px = 0, py = 0;
            dragVertex->getPrevBezierControlPoint(px, py);
            // Sets the next handle once more as the mirror image of the previous one, so the two
            // leave the drag symmetric about the vertex.
            dragVertex->setNextBezierControlPoint(2 * dragVertex->x() - px, 2 * dragVertex->y() - py, nullptr);
        }
        update(true);
        return true;
    case ModeRotateGroup:
        // Dropping the rotation object also ends the drag for dragMove, which does nothing in this
        // mode without it.
        groupRotate.reset();
        rotation = GroupRotation();
        if (pressPixel.face >= 0 && pressPixel.board)
            pressPixel.board->renderInBackground(true);
        // The box is not refreshed while the group turns, so its bounds are brought up to date
        // here.
        groupBox.refreshBounds();
        update(true);
        return true;
    default: return false;
    }
}

// Structure edits of a vector figure: inserting and removing vertices,
// breaking a figure open or in two, the form of a segment, the direction of
// an arc, the join at a vertex; the Smart Bezier drawing commands; ending and
// cancelling the current tool's work.
#include "editor/BoardEditor.h"

#include "editor/EditorHost.h"
#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "curves/DoublePoint.h"
#include "curves/SplineUtil.h"
#include "paths/SmPath.h"

#include <QAction>

#include <cmath>

namespace {

using EditorUtil::boardOf;
using EditorUtil::carvingOf;
using EditorUtil::nextOutline;

Vertex* prevOutline(const Vertex* v)
{
    Vertex* prev = nullptr;
    Vertex* next = nullptr;
    v->findPeers(&prev, &next);
    return prev;
}

// A handle's offset from its vertex, recorded on the history.
void setHandle(ConsPoint* handle, double dx, double dy, Undo* u)
{
    if (handle)
        handle->set(dx, dy, u);
}

// A vertex that turns from smooth into a corner while a figure is drawn gets
// a short next handle along its tangent (0.03 inch): the stored handles give
// the tangent, else the direction from the next vertex to this one, else +x.
void seedNextBezierHandle(Vertex* v, double upi, SnapShot* snapshot)
{
    double tx = 0, ty = 0;
    if (v->nextHandle && std::hypot(v->nextHandle->x, v->nextHandle->y) > 1e-6) {
        tx = v->nextHandle->x;
        ty = v->nextHandle->y;
    } else if (v->prevHandle && std::hypot(v->prevHandle->x, v->prevHandle->y) > 1e-6) {
        tx = -v->prevHandle->x;
        ty = -v->prevHandle->y;
    } else if (Vertex* n = nextOutline(v); n && std::hypot(v->x() - n->x(), v->y() - n->y()) > 1e-6) {
        tx = v->x() - n->x();
        ty = v->y() - n->y();
    } else {
        tx = 1;
    }
    const double length = std::hypot(tx, ty);
    const double reach = 0.03 * upi;
    v->setNextBezierControlPoint(v->x() + tx / length * reach, v->y() + ty / length * reach, snapshot);
}

} // namespace

// The last vertex of the figure being drawn: a smooth one becomes a corner
// (with a fresh next handle when asked), a corner becomes smooth. Other joins
// only when `anyJoin`.
void BoardEditor::toggleDrawnJoin(Vertex* v, bool seedHandle, bool anyJoin)
{
    if (!v)
        return;
    if (v->join == Vertex::TangentJoin) {
        v->_setIntersect(Vertex::PlainJoin, true);
        if (Board* b = boardOf(carvingOf(v)); b && seedHandle) {
            snapshot.clear();
            seedNextBezierHandle(v, b->unitsPerInch(), &snapshot);
        }
    } else if (anyJoin || v->join == Vertex::PlainJoin) {
        v->_setIntersect(Vertex::TangentJoin, true);
    }
}

void BoardEditor::smoothJoinAt(Vertex* v)
{
    if (!v || !v->carving)
        return;
    // A vertex that is smooth already keeps its join; its handles are
    // lined up all the same.
    if (v->join != Vertex::TangentJoin)
        v->_setIntersect(Vertex::TangentJoin, true);
    else
        v->fixBezierTangent();
    v->carving->setDirty();
}

// ---- Vertices ----

bool BoardEditor::vertexRequired(const Vertex*) const
{
    return false;
}

void BoardEditor::delVertex()
{
    Vertex* v = targetVertex;
    Carving* c = carvingOf(v);
    Board* b = boardOf(c);
    if (!b || vertexRequired(v))
        return;
    if (Undo* u = b->undoHistory())
        u->checkPoint(QStringLiteral("Remove Vertex"));
    targetVertex = nullptr;
    if (!c->delVertex(v))
        return;
    if (EditorUtil::outlineCount(c) < 2)
        c->remove(true);
    b->renderInBackground(true);
    update(false);
}

void BoardEditor::setIntersect()
{
    if (auto* a = qobject_cast<QAction*>(sender()))
        setIntersect(a->data().toInt());
}

void BoardEditor::setIntersect(int kind)
{
    Vertex* v = targetVertex;
    Board* b = boardOf(carvingOf(v));
    if (!b)
        return;
    if (Undo* u = b->undoHistory())
        u->checkPoint(QStringLiteral("Set Intersect"));
    v->autoHandles = false;
    if (!v->_setIntersect(Vertex::Intersect(kind), true)) {
        constraintError();
        return;
    }
    b->renderInBackground(true);
    update(false);
}

void BoardEditor::splitVertex()
{
    Vertex* v = targetVertex;
    Carving* c = carvingOf(v);
    Board* b = boardOf(c);
    if (!b)
        return;
    if (Undo* u = b->undoHistory())
        u->checkPoint(QStringLiteral("Insert Vertex"));
    Vertex* added = nullptr;
    if (v->vertexType == Vertex::OutlinePoint) {
        Vertex* prev = nullptr;
        Vertex* next = nullptr;
        v->findPeers(&prev, &next);
        if (next) {
            // The segment closing the outline ends at the first point: the new
            // point goes to the end of the list.
            Vertex* before = next->index() > v->index() ? next : nullptr;
            added = c->addVertex((v->x() + next->x()) / 2, (v->y() + next->y()) / 2, Vertex::OutlinePoint, v->form,
                                 v->join, before);
        } else if (prev) {
            added = c->addVertex((v->x() + prev->x()) / 2, (v->y() + prev->y()) / 2, Vertex::OutlinePoint, v->form,
                                 v->join, v);
        } else {
            added = c->addVertex(v->x() + b->unitsPerInch(), v->y(), Vertex::OutlinePoint, v->form, v->join, nullptr);
        }
    } else {
        added = c->addVertex(v->x(), v->y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, v);
    }
    if (!added)
        return;
    b->renderInBackground(true);
    update(false);
}

// ---- Segments ----

void BoardEditor::setForm()
{
    if (auto* a = qobject_cast<QAction*>(sender()))
        setForm(a->data().toInt());
}

void BoardEditor::setForm(int form)
{
    Vertex* v = menuSegmentVertex;
    Board* b = boardOf(carvingOf(v));
    if (!b)
        return;
    if (Undo* u = b->undoHistory())
        u->checkPoint(QStringLiteral("Set Form"));
    if (!v->_setForm(Vertex::Form(form), true))
        return;
    b->renderInBackground(true);
    update(false);
}

void BoardEditor::toggleArcDir()
{
    Vertex* v = menuSegmentVertex;
    Board* b = boardOf(carvingOf(v));
    if (!b)
        return;
    if (Undo* u = b->undoHistory())
        u->checkPoint(QStringLiteral("Toggle Arc"));
    if (!v->reverseArc(!v->isArcReversed()))
        return;
    b->renderInBackground(true);
    update(false);
}

// ---- Breaking figures ----

void BoardEditor::breakVertex()
{
    Vertex* v = targetVertex;
    Carving* c = carvingOf(v);
    Board* b = boardOf(c);
    if (!b)
        return;
    Undo* u = b->undoHistory();
    UndoEvent* mark = u ? u->checkPoint(QStringLiteral("Break Figure")) : nullptr;
    if (v->isConnected()) {
        if (!v->disconnect()) {
            if (u)
                u->undo(mark, true);
            return;
        }
        // The two ends no longer meet.
        const double step = b->unitsPerInch() * 0.25;
        v->move(v->x() + step, v->y() + step, nullptr);
    } else if (!doBreak(v)) {
        if (u)
            u->undo(mark, true);
        return;
    }
    b->renderInBackground(true);
    update(false);
}

bool BoardEditor::doBreak(Vertex* v)
{
    Carving* c = carvingOf(v);
    Board* b = boardOf(c);
    if (!b)
        return false;
    if (c->autoClose)
        return c->reorder(v) && c->setAutoClose(false);

    Undo* u = b->undoHistory();
    auto* piece = new Carving(c, Carving::DetachedCopy, D<double>(0, 0), b, c->face());
    piece->setSelected(false, u != nullptr);
    Vertex* start = piece->addVertex(v->x(), v->y(), v->vertexType, v->form, v->join, nullptr);
    if (!start)
        return false;
    if (start->nextHandle && v->nextHandle)
        setHandle(start->nextHandle, v->nextHandle->x, v->nextHandle->y, u);
    // Every point after V moves over, in order, behind the new start (which
    // takes V's segment with it); V now ends the first figure.
    if (!v->sendTo(piece, nullptr, true))
        return false;
    setHandle(v->nextHandle, 0, 0, u);
    return true;
}

void BoardEditor::breakCarving(Carving* carving)
{
    Board* b = boardOf(carving);
    if (!b)
        return;
    Undo* u = b->undoHistory();
    UndoEvent* mark = u ? u->checkPoint(QStringLiteral("Break Figure")) : nullptr;
    // The insertion records into this step, which keeps its label.
    Vertex* v = splitCarving(carving, false, false);
    if (!v || !doBreak(v)) {
        if (u)
            u->undo(mark, true);
        return;
    }
    b->renderInBackground(true);
    update(false);
}

void BoardEditor::splitCarving()
{
    splitCarving(menuCarving, currentTool() == Tool::RouteTool);
}

Vertex* BoardEditor::splitCarving(Carving* carving, bool alongProfile)
{
    return splitCarving(carving, alongProfile, true);
}

Vertex* BoardEditor::splitCarving(Carving* carving, bool alongProfile, bool ownStep)
{
    Board* b = boardOf(carving);
    if (!b)
        return nullptr;
    SmPath* path = carving->getSmPath();
    if (!path || path->curveCount() == 0)
        return nullptr;
    long curve = -1;
    double distance = 0;
    const QPoint at = path->nearestPoint(int(std::lround(pressPixel.x)), int(std::lround(pressPixel.y)), &curve,
                                         &distance);
    if (curve < 0)
        return nullptr;
    Undo* u = b->undoHistory();
    if (ownStep && u)
        u->checkPoint(QStringLiteral("Insert Vertex"));

    // The path runs against the outline when the carving is flipped one way.
    const int n = carving->hFlip() != carving->vFlip() ? path->curveCount() - int(curve) : int(curve) + 1;
    Vertex* S = carving->first(Vertex::OutlinePoint);
    for (int i = 1; S && i < n; ++i) {
        Vertex* next = nextOutline(S);
        if (!next)
            break;
        S = next;
    }
    if (!S)
        return nullptr;
    Vertex* E = nextOutline(S);
    double out[2] = {0, 0}, in[2] = {0, 0};
    if (E) {
        if (S->nextHandle)
            out[0] = S->nextHandle->x, out[1] = S->nextHandle->y;
        if (E->prevHandle)
            in[0] = E->prevHandle->x, in[1] = E->prevHandle->y;
    }
    Vertex* added = nullptr;
    if (alongProfile) {
        // A point along the profile with its own cut lives at its distance
        // along the outline.
        int along = 0;
        Dim off = 0;
        if (carving->closest(Dim(at.x()), Dim(at.y()), &along, &off, nullptr, nullptr))
            added = carving->addVertex(Vertex::DistancePoint, along);
    } else {
        // A segment closing the outline is continued at the end of the list.
        Vertex* before = E && E->index() > S->index() ? E : nullptr;
        added = carving->addVertex(at.x(), at.y(), Vertex::OutlinePoint, S->form, S->join, before);
    }
    if (!added)
        return nullptr;
    if (added->vertexType == Vertex::OutlinePoint && added->form == Vertex::BezierForm) {
        Vertex* P = prevOutline(added);
        Vertex* N = nextOutline(added);
        if (P && N) {
            // The neighbours' handles as they were, then the old curve split.
            setHandle(P->nextHandle, out[0], out[1], u);
            setHandle(N->prevHandle, in[0], in[1], u);
            if (!splitBezier(added))
                added = nullptr;
        }
    }
    b->renderInBackground(true);
    update(false);
    return added;
}

bool BoardEditor::splitBezier(Vertex* v)
{
    Vertex* P = v ? prevOutline(v) : nullptr;
    Vertex* N = v ? nextOutline(v) : nullptr;
    if (!P || !N)
        return false;
    double c1x = P->x(), c1y = P->y(), c2x = N->x(), c2y = N->y();
    P->getNextBezierControlPoint(c1x, c1y);
    N->getPrevBezierControlPoint(c2x, c2y);
    DoublePoint first[4] = {{P->x(), P->y()}, {c1x, c1y}, {c2x, c2y}, {N->x(), N->y()}};
    DoublePoint second[4];
    if (!SplineUtil::splitBezier(DoublePoint(v->x(), v->y()), first, second, 20))
        return false;
    Undo* u = v->history();
    // Every change goes on the step, so that undo and redo give this curve again.
    v->set(second[0].x, second[0].y, u);
    setHandle(P->nextHandle, first[1].x - P->x(), first[1].y - P->y(), u);
    setHandle(v->prevHandle, first[2].x - v->x(), first[2].y - v->y(), u);
    setHandle(v->nextHandle, second[1].x - v->x(), second[1].y - v->y(), u);
    setHandle(N->prevHandle, second[2].x - N->x(), second[2].y - N->y(), u);
    v->autoHandles = false;
    if (auto* c = carvingOf(v))
        c->setDirty();
    return true;
}

// ---- Smart Bezier drawing ----

void BoardEditor::toggleIntersect()
{
    if (!newFigure)
        return;
    Vertex* last = newFigure->last(Vertex::OutlinePoint);
    if (!last)
        return;
    toggleDrawnJoin(last, currentTool() == Tool::SmartBezierTool, false);
    if (Board* b = boardOf(newFigure))
        b->renderInBackground(true);
    update(false);
}

void BoardEditor::undoLastVertex()
{
    if (!newFigure)
        return;
    Vertex* last = newFigure->last(Vertex::OutlinePoint);
    if (!last)
        return;
    if (dragVertex == last)
        dragVertex = nullptr;
    newFigure->delVertex(last);
    drawVertex = newFigure->last(Vertex::OutlinePoint);
    if (drawVertex && drawVertex->form == Vertex::LineForm)
        drawVertex->_setForm(Vertex::BezierForm, true);
    if (Board* b = boardOf(newFigure))
        b->renderInBackground(true);
    update(false);
}

void BoardEditor::endSmartBezierTool()
{
    cancelAction();
    endTool(false);
}

// ---- Ending and cancelling ----

void BoardEditor::endTool(bool force)
{
    EditorHost* h = EditorHost::instance();
    if (h && inMainWindow() && (force || h->resetToolAfterUse()))
        h->setTool(Tool::PointerTool);
    if (controlPointsBySession) {
        controlPointsBySession = false;
        options.viewControlPoints = false;
    }
}

bool BoardEditor::cancelLineCarving()
{
    if (!newFigure)
        return false;
    Carving* figure = newFigure;
    newFigure = nullptr;
    if (figure->lineCount() < 1)
        figure->remove(true);
    else if (Board* b = boardOf(figure))
        b->renderInBackground(true);
    drawVertex = nullptr;
    dragVertex = nullptr;
    connectTarget = nullptr;
    hoverEndVertex = nullptr;
    endTool(false);
    return true;
}

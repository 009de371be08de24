// Editing a vertex's place in its carving's list, the midpoint of its segment,
// its corner style and motion flags; each change is an undoable vertex event.
#include "constraints/Constraint.h"
#include "constraints/Vertex.h"
#include "constraints/VertexBoard.h"
#include "constraints/VertexCarving.h"

#include "core/Undo.h"
#include "core/UndoEv.h"

#include <cmath>
#include <utility>

// Puts the vertex into its carving's list; a vertex already listed or without a carving is
// refused. A negative index, or one beyond the end, appends. With update off, neither the links of
// the neighbours nor the dirty mark are touched here, so that is left to the caller.
bool Vertex::insert(int at, bool undo, bool update, bool discard)
{
    if (inList || !carving)
        return false;
    QList<Vertex*>& list = carving->vertices();
    if (at < 0 || at > list.size())
        list.append(this);
    else
        list.insert(at, this);
    inList = true;
    if (undo)
        if (Undo* h = history())
            h->add(new UndoEv2<int, bool>(this, 402, at, discard), true);
    if (update) {
        carving->relinkAround(this, true, undo);
        carving->setDirty();
    }
    return true;
}

bool Vertex::remove(bool undo, bool update, bool discard)
{
    if (!inList || !carving)
        return false;
    QList<Vertex*>& list = carving->vertices();
    // The position has to be read before the vertex leaves the list, since the undo event stores
    // it.
    const int at = static_cast<int>(list.indexOf(this));
    if (at < 0)
        return false;
    list.removeAt(at);
    inList = false;
    Undo* h = undo ? history() : nullptr;
    if (h)
        h->add(new UndoEv2<int, bool>(this, 404, at, discard), true);
    if (update) {
        carving->relinkAround(this, false, undo);
        carving->setDirty();
    }
    // Constraints go only when the removal is both recorded and meant to discard; otherwise they
    // stay attached to the vertex that was taken out.
    if (h && discard)
        removeConstraints(true);
    return true;
}

// The index refers to the list as it stands before the move, with the vertex still in it. A
// negative index means the end.
bool Vertex::reinsert(int at, bool undo, bool update)
{
    if (!inList || !carving)
        return false;
    QList<Vertex*>& list = carving->vertices();
    const int c = static_cast<int>(list.indexOf(this));
    if (c < 0)
        return false;
    const int target = at < 0 ? static_cast<int>(list.size()) : at;
    list.removeAt(c);
    // Taking the vertex out shifts what follows it down by one. In A B C D, moving A to 3 inserts
    // at 2 and gives B C A D; moving D to 1 needs no correction and gives A D B C.
    int put = c < target ? target - 1 : target;
    if (put > list.size())
        put = static_cast<int>(list.size());
    list.insert(put, this);
    if (undo)
        if (Undo* h = history())
            h->add(new UndoEv2<int, int>(this, 403, at, target < c ? c + 1 : c), true);
    if (update) {
        carving->updateVertices(undo);
        carving->setDirty();
    }
    return true;
}

void Vertex::swapMidpoint(bool undo)
{
    std::swap(prevLink, nextLink);
    // Swapping twice restores the links, so the event needs no values.
    if (undo)
        if (Undo* h = history())
            h->add(new UndoEvent(this, 409), true);
}

void Vertex::swapControlPoints(bool undo)
{
    Vertex* m = masterVertex();
    if (!m)
        return;
    swapHandlesInFamily();
    // One event on the master stands for the swap in the whole family.
    if (undo)
        if (Undo* h = m->history())
            h->add(new UndoEvent(m, 413), true);
}

bool Vertex::hasMidpoint() const
{
    return vertexType != ConstructionPoint && form != ArcForm && form != BezierForm && form != HiddenForm;
}

// A midpoint belongs to the vertex its segment leaves from. It is added only if there is a next
// vertex, and it is removed when the form no longer has one.
void Vertex::setMidpoint(bool replace)
{
    if (!carving)
        return;
    if (hasMidpoint()) {
        if (replace && midpoint)
            carving->rmVertex(midpoint);
        if (nextLink)
            carving->addMidpoint(this, nextLink);
    } else if (midpoint) {
        carving->rmVertex(midpoint);
    }
}

// Two segments meet at a vertex: its own and the one that belongs to the previous vertex, so both
// are brought up to date. The replace flag applies to the first only.
void Vertex::updateMidpoints(bool replace)
{
    setMidpoint(replace);
    if (prevLink)
        prevLink->setMidpoint(false);
}

bool Vertex::canForm() const
{
    return carving && carving->carvingType() == VertexCarving::DrawnFigure && vertexType == OutlinePoint &&
           carving->tabProfile() < 2 && (form == LineForm || form == ArcForm || form == BezierForm);
}

bool Vertex::canIntersect() const
{
    return carving && carving->carvingType() == VertexCarving::DrawnFigure && vertexType == OutlinePoint;
}

bool Vertex::canIntersect(Intersect kind) const
{
    if (!canIntersect())
        return false;
    switch (kind) {
    case PlainJoin:
    case PathJoin: return true;
    // A Bezier on either side is enough, even at an open end, because its handle can be turned.
    // Otherwise both neighbours are needed and at least one of the two segments must be an arc;
    // two lines are refused.
    case TangentJoin:
        if (form == BezierForm || (prevLink && prevLink->form == BezierForm))
            return true;
        if (!prevLink || !nextLink)
            return false;
        return (form == ArcForm && prevLink->form == ArcForm) ||
               (form == ArcForm && prevLink->form == LineForm) ||
               (form == LineForm && prevLink->form == ArcForm);
    }
    return false;
}

void Vertex::removeConstraints(bool undo)
{
    Undo* h = undo ? history() : nullptr;
    // Each round takes the constraint at index 0, as removal shortens the list. Registered
    // constraints go through remove() with the history, the others only let go of their variables.
    while (constraints.count > 0) {
        Constraint* c = constraints.at(0);
        if (Constraint::isRegistered(c))
            c->remove(h);
        else
            c->removeVars();
        // A constraint that could not leave the list would hold the loop.
        if (constraints.count > 0 && constraints.at(0) == c)
            constraints.removeOne(c);
    }
}

// Moves the vertex to another carving of the same type on the same board. It must have been taken
// out of its list first; asking for the carving it already has succeeds at once.
bool Vertex::reparent(VertexCarving* newCarving)
{
    if (newCarving == carving)
        return true;
    if (inList || !newCarving || !carving)
        return false;
    if (newCarving->carvingType() != carving->carvingType() || newCarving->board() != carving->board())
        return false;
    if (Undo* h = history())
        h->add(new UndoEv2<VertexCarving*, VertexCarving*>(this, 407, newCarving, carving), true);
    carving = newCarving;
    return true;
}

void Vertex::setCornerStyle(CornerStyle style)
{
    if (!carving)
        return;
    // A mirrored copy passes the request on to its master. The test against this vertex keeps the
    // call from recursing without end.
    if (carving->masterCarving()) {
        Vertex* m = masterVertex();
        if (m && m != this)
            m->setCornerStyle(style);
        return;
    }
    if (style == cornerStyle)
        return;
    if (Undo* h = history())
        h->add(new UndoEv1<int>(this, 414, style - cornerStyle), true);
    cornerStyle = style;
    carving->setDirty();
}

void Vertex::allowMotion(bool ax, bool ay, bool aspect)
{
    allowX = ax;
    allowY = ay;
    keepAspect = aspect;
}

void Vertex::allowMotion(bool ax, bool ay, bool aspect, Undo* undo)
{
    // The three flags are packed into bits 1, 2 and 4, so x allowed with the aspect kept is 5. The
    // event holds both the old and the new mask, and equal masks record nothing.
    const int before = (allowX ? 1 : 0) | (allowY ? 2 : 0) | (keepAspect ? 4 : 0);
    const int after = (ax ? 1 : 0) | (ay ? 2 : 0) | (aspect ? 4 : 0);
    if (undo && before != after)
        undo->add(new UndoEv2<int, int>(this, 415, before, after), true);
    allowMotion(ax, ay, aspect);
}

void Vertex::findPeers(Vertex** prev, Vertex** next) const
{
    if (prev)
        *prev = prevLink;
    if (next)
        *next = nextLink;
}

// Straight distance between the two vertices, or zero if either is null.
double Vertex::delta(Vertex* a, Vertex* b)
{
    if (!a || !b)
        return 0.0;
    return std::hypot(a->x() - b->x(), a->y() - b->y());
}

// Joining open figures end to end: closing a figure on itself, tying a point
// to its mirror image, or carrying one figure's vertices into another; and the
// copies of segment descriptions and fixed dimensions those joins need.
#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/EditCheckPoint.h"
#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"

#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/Path.h"
#include "geometry/PathList.h"

#include <QDebug>

#include <cstring>

namespace {

// A connection: an active straight zero distance to another vertex.
bool isConnectionOf(const Constraint* c, const Vertex* v)
{
    // The kind test has to come first because the casts below rely on it, and the count test
    // guards the read of the third variable, which holds the distance.
    if (c->kind != Constraint::Distance || !c->isActive() || c->count < 3)
        return false;
    // The value is matched by identity: only the shared zero constant makes a connection, so a
    // distance whose own variable happens to hold 0 does not count.
    if (static_cast<const DistanceCons*>(c)->axis != 0 || c->var(2) != ConsValue::zero())
        return false;
    const ConsVar* other = c->var(0) == v ? c->var(1) : c->var(1) == v ? c->var(0) : nullptr;
    // The class name decides, so a zero distance to some other kind of point is no connection.
    // This is also what lets isConnected cast the result to Vertex.
    return other && std::strcmp(other->className, "Vertex") == 0;
}

// Moves of vertices in bulk leave arc centres and ellipse figures alone until
// the whole move is done.
class SuppressCentres {
public:
    SuppressCentres() { Vertex::suppressCenterConstraints(true); }
    // The destructor lifts the suppression however the block is left, so it must end before any
    // arc centre is checked again.
    ~SuppressCentres() { Vertex::suppressCenterConstraints(false); }
    SuppressCentres(const SuppressCentres&) = delete;
    SuppressCentres& operator=(const SuppressCentres&) = delete;
};

} // namespace

Constraint* Vertex::connection() const
{
    for (int i = 0; i < constraints.count; ++i)
        if (isConnectionOf(constraints.at(i), this))
            return constraints.at(i);
    return nullptr;
}

// Returns the vertex at the other end rather than a flag. Null means unconnected, so callers can
// use it as a test too.
Vertex* Vertex::isConnected() const
{
    const Constraint* c = connection();
    if (!c)
        return nullptr;
    return static_cast<Vertex*>(c->var(0) == this ? c->var(1) : c->var(0));
}

// Succeeds as well when there was nothing to remove.
bool Vertex::disconnect()
{
    if (Constraint* c = connection())
        c->remove(history());
    return true;
}

// Returns the vertex that stands for the joined point, which may be this one or the other, so
// callers must go on with the result. Null means refused.
Vertex* Vertex::connect(Vertex* other)
{
    const bool thisEnd = isEndpoint() && !isConnected();
    const bool otherEnd = other && other->isEndpoint() && !other->isConnected();
    const bool sameCarving = other && carving == other->carving;
    const bool sameFace = other && carving && other->carving && carving->board() == other->carving->board() &&
                          carving->face() == other->carving->face();
    // The ends must already lie on each other within the tolerance; a gap is refused, not closed.
    const bool coordMatch = other && Cons::dimEqual(x(), other->x()) && Cons::dimEqual(y(), other->y());
    qDebug("connect: this isEP=%d v isEP=%d sameCarv=%d sameFace=%d coordMatch=%d", thisEnd, otherEnd,
           sameCarving, sameFace, coordMatch);
    if (!thisEnd || !otherEnd || other == this || !sameFace || !coordMatch)
        return nullptr;

    Undo* h = history();
    // Every path below may fail after it changed something; a refused join
    // leaves nothing behind.
    EditCheckPoint cp(h);
    auto fail = [&]() -> Vertex* {
        cp.rollBack();
        return nullptr;
    };

    Vertex* result = nullptr;
    if (sameCarving && carving->carvingType() == VertexCarving::DrawnFigure) {
        // The end with a next link starts the outline and survives. In an open figure A-B-C-D with
        // D lying on A, either call order keeps A and drops D, and the last segment then runs from
        // C to A.
        Vertex* keep = nextLink ? this : other;
        Vertex* drop = keep == this ? other : this;
        // The incoming handle is read before the vertex is deleted and given to the kept one
        // afterwards, so the closing segment keeps its shape.
        const double hx = drop->prevHandle ? drop->prevHandle->x : 0.0;
        const double hy = drop->prevHandle ? drop->prevHandle->y : 0.0;
        const bool bothTangent = keep->join == TangentJoin && drop->join == TangentJoin;
        if (!carving->delVertex(drop))
            return fail();
        if (!ConsPoint::moveToXY(keep->prevHandle, hx, hy, SolveInteractive, h))
            return fail();
        if (bothTangent && !keep->_setIntersect(TangentJoin, true))
            return fail();
        carving->setAutoClose(true);
        result = keep;
    } else if (carving->isMirrorOf(other->carving)) {
        auto* join = new DistanceCons(this, other, ConsValue::zero(), 0, h);
        if (!join->activate(SolveThorough, h)) {
            // Without a history there is no record to roll back, so the refused constraint is
            // taken out by hand.
            if (!h)
                join->remove(nullptr);
            return fail();
        }
        result = this;
    } else {
        if (carving->isSiblingOf(other->carving))
            return fail();
        // This vertex does not travel with its figure; the other one replaces it. Its free handle
        // therefore takes over the handle on the used side of this one.
        ConsPoint* theirs = other->isLast() ? other->nextHandle : other->prevHandle;
        ConsPoint* mine = isFirst() ? nextHandle : prevHandle;
        if (!theirs->moveTo(mine, SolveInteractive, h))
            return fail();
        VertexCarving* source = carving;
        // A null anchor appends the chain when the other vertex is the end of its outline.
        // Otherwise the chain goes in at the other vertex, which is the start.
        if (!sendTo(other->carving, other->nextLink ? other : nullptr, nextLink != nullptr))
            return fail();
        if ((other->form == BezierForm && join == PlainJoin) ||
            (other->join == PathJoin && join == PlainJoin))
            if (!other->_setIntersect(PlainJoin, true))
                return fail();
        if (!source->remove(true))
            return fail();
        result = other;
    }
    result->fixControlPts();
    return result;
}

// Moves the vertices beyond this one, without this one itself, into the target. They follow the
// next links if forward is set, otherwise the previous links.
bool Vertex::sendTo(VertexCarving* target, Vertex* after, bool forward)
{
    if (!carving || !target)
        return false;
    VertexCarving* source = carving;
    Undo* h = history();
    EditCheckPoint cp(h);
    // Both lists are copied because the moves below change the originals.
    const QList<Vertex*> sourceList = source->vertices();
    const QList<Vertex*> targetList = target->vertices();
    Vertex* lastOfTarget = after ? nullptr : target->last(OutlinePoint);

    // The walk runs outward from the join and stops on coming back to this vertex or to one
    // already collected, so a closed outline cannot loop forever.
    QList<Vertex*> chain;
    for (Vertex* v = forward ? nextLink : prevLink; v && v != this && !chain.contains(v);
         v = forward ? v->nextLink : v->prevLink)
        chain.append(v);

    bool ok = true;
    {
        SuppressCentres quiet;
        Vertex* anchor = after;
        for (Vertex* v : chain) {
            // Each moved vertex becomes the anchor for the next one.
            if (!source->mvVertex(v, target, after ? anchor : nullptr)) {
                ok = false;
                break;
            }
            anchor = v;
        }
        if (ok) {
            if (after && forward) {
                if (!chain.isEmpty()) {
                    chain.last()->swapControlPoints(true);
                    // The chain now runs backwards, and a segment is described by its starting
                    // vertex, so each description shifts by one. For this-P-Q the order becomes
                    // Q-P-after: Q takes P's description, then P takes this one's. Starting at the
                    // far end reads each description before it is overwritten.
                    for (qsizetype i = chain.size() - 1; i > 0; --i) {
                        chain[i - 1]->swapControlPoints(true);
                        chain[i]->copyInfo(chain[i - 1], true);
                    }
                    chain.first()->copyInfo(this, true);
                    after->copyCons(this);
                }
            } else if (after) {
                // The direction is unchanged here, so the moved vertices keep their own
                // descriptions and only the fixed dimensions need carrying over.
                after->copyCons(this);
            } else if (lastOfTarget) {
                lastOfTarget->copyCons(this);
                if (forward) {
                    lastOfTarget->copyInfo(this, false);
                } else {
                    // Appended backwards: the old last vertex takes the first moved one's
                    // description, that one takes the next one's, and so on outward.
                    Vertex* before = lastOfTarget;
                    for (Vertex* v : chain) {
                        v->swapControlPoints(true);
                        before->copyInfo(v, true);
                        before = v;
                    }
                }
            }
            // A midpoint goes along when its whole segment does; a segment cut
            // in two loses its midpoint.
            const bool flips = after && forward;
            for (Vertex* m : sourceList) {
                if (m->vertexType != MidPoint)
                    continue;
                const bool a = chain.contains(m->prevLink);
                const bool b = chain.contains(m->nextLink);
                if (a && b) {
                    if (flips)
                        m->swapMidpoint(true);
                    if (!source->mvVertex(m, target, nullptr)) {
                        ok = false;
                        break;
                    }
                } else if (a || b) {
                    // One end stayed behind, as with the segment between this vertex and the first
                    // of the chain.
                    source->rmVertex(m);
                }
            }
        }
        if (ok) {
            for (const QList<Vertex*>* list : {&sourceList, &targetList})
                for (Vertex* v : *list)
                    if (v->vertexType == OutlinePoint && v->inList)
                        v->updateMidpoints(false);
        }
    }
    if (!ok)
        return cp.rollBack();
    // Runs after the suppression has ended, when every vertex has its final place and links.
    for (const QList<Vertex*>* list : {&sourceList, &targetList})
        for (Vertex* v : *list)
            if (v->form == ArcForm)
                v->chkCenter(true);
    return true;
}

// Every step is tried even after one has failed; the result tells whether all succeeded.
bool Vertex::copyInfo(Vertex* source, bool reverse)
{
    if (!source)
        return false;
    // The form comes first because setCurveParms refuses an amplitude or wavelength that does not
    // suit the current form. Zeros, passed for missing variables, leave the values alone.
    bool ok = _setForm(source->form, false);
    ok = setCurveParms(source->amplitudeVar ? source->amplitudeVar->value : 0.0,
                       source->wavelengthVar ? source->wavelengthVar->value : 0.0) &&
         ok;
    // Reversing the direction flips the arc's sense: a reversed source copied with reverse set
    // gives true != true, an arc that is not reversed.
    if (form == ArcForm)
        ok = reverseArc(source->isArcReversed() != reverse) && ok;
    // A centre is handed over, not duplicated: the source loses its own. If the source has none, a
    // centre left from the earlier description is cleared.
    if (source->hasCenter()) {
        const D<double> c = source->center();
        ok = setCenter(c.dx, c.dy, true, nullptr) && ok;
        ok = source->clrCenter(true) && ok;
    } else if (hasCenter()) {
        ok = clrCenter(true) && ok;
    }
    allowMotion(source->allowX, source->allowY, source->keepAspect, history());
    return ok;
}

// Repeats on this vertex the source's active distances that are not composite and whose value is
// read-only or named.
bool Vertex::copyCons(Vertex* source)
{
    if (!source)
        return false;
    Undo* h = history();
    // Snapshot first: the copies join the source's own list.
    QList<DistanceCons*> fixed;
    for (int i = 0; i < source->constraints.count; ++i) {
        Constraint* c = source->constraints.at(i);
        if (c->kind != Constraint::Distance || !c->isActive() || c->count < 3)
            continue;
        auto* d = static_cast<DistanceCons*>(c);
        if (d->composite)
            continue;
        if (d->c()->isReadOnly() || !d->c()->name.isEmpty())
            fixed.append(d);
    }
    for (DistanceCons* d : fixed) {
        // This vertex replaces the source at whichever end it held, and the copy uses the same
        // value variable, so a named dimension governs both.
        ConsPoint* a = d->a() == source ? this : d->a();
        ConsPoint* b = d->b() == source ? this : d->b();
        auto* copy = new DistanceCons(a, b, d->c(), d->axis, h);
        if (!copy->activate(SolveThorough, h)) {
            delete copy;
            return false;
        }
    }
    return true;
}

// The offset is in ten-thousandths of the outline's length, so 2500 is a quarter of the way along.
bool Vertex::carvOffset(int* offset)
{
    if (!carving)
        return false;
    // Reading the position brings a dirty carving up to date for derived points.
    const double px = x();
    const double py = y();
    return carving->closest(px, py, offset);
}

// Built on first use and kept; later calls return the same object, so callers must not delete it.
Path* Vertex::path()
{
    if (cachedPath)
        return cachedPath;
    if (!carving)
        return nullptr;
    PathList all = carving->paths();
    // The scale comes from the carving's path, which is only unambiguous when there is exactly
    // one. Otherwise nothing is cached and the next call tries again.
    Path* only = all.count() == 1 ? all.at(0) : nullptr;
    if (!only)
        return nullptr;
    const int scale = only->scale();
    cachedPath = new Path(scale);
    carving->genPath(cachedPath, scale, 0, this);
    return cachedPath;
}

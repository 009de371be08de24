// Operations that change what a carving is: region and surface, sweep mates, envelope and
// pattern trajectory, the decorated and flattened switches, and taking a carving out of the
// document. Most keep the whole mirror family in step; a union hands region and surface
// changes to the carving it was made from.
#include "carving/Carving.h"
#include "carving/CarvingShapeOps.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingMirrorTies.h"
#include "carving/Cut.h"

#include "constraints/Constraint.h"
#include "core/Dim.h"
#include "core/UndoEv.h"
#include "curves/SmCurve.h"
#include "paths/SmPath.h"

#include <QPixmap>

#include <QDebug>

namespace {

bool isSweepRail(const TykPtr<Surface>& s)
{
    return s && s->type == Surface::TypeSweepRail;
}

// A null surface and one of TypeNone both count as having no surface.
bool hasType(const TykPtr<Surface>& s)
{
    return s && s->type != Surface::TypeNone;
}

// Compares by value, so a clone equals its original. Two null pointers are equal, but null and a
// TypeNone surface are not, although hasType() is false for both.
bool sameSurface(const TykPtr<Surface>& a, const TykPtr<Surface>& b)
{
    if (a.get() == b.get())
        return true;
    if (!a || !b)
        return false;
    return *a == *b;
}

} // namespace

// Gives null for a null argument as well as for a surface carving that is not a SurfaceLink, so
// callers need just one null test.
Carving* Carving::fromSurfaceCarving(SurfaceCarving* s)
{
    auto* link = dynamic_cast<SurfaceLink*>(s);
    return link ? link->carving : nullptr;
}

// Picks the first source that is either without a master or a mirror copy of type PlainCopy or
// above. Null entries in the list are tolerated, and null comes back when nothing qualifies.
Carving* Carving::unionSource() const
{
    for (Carving* s : derivedSources)
        if (s && (!s->_master || s->_mirrorType >= PlainCopy))
            return s;
    return nullptr;
}

// Converts through the board's scale: at 100 units per inch the result is 25. Without a board
// there is no scale and the result is 0.
double Carving::quarterInch() const
{
    return _board ? _board->unitsPerInch() * 0.25 : 0.0;
}

bool Carving::setRegion(bool on)
{
    // A copy passes the switch to its master, whose loop below then reaches the siblings. A
    // carving with a sweep rail surface is switched on its own.
    if (_master && !isSweepRail(surface))
        return _master->setRegion(on);

    Carving* source = _carvingType == Union ? unionSource() : nullptr;
    if (source) {
        source->setRegion(on);
        // The source may settle on a different value than the one asked for, so its resulting
        // region is copied here rather than `on`.
        if (region != source->region) {
            recordEvent(new UndoEvent(this, RegionEvent));
            region = source->region;
        }
        // The surface is cloned for this carving's own surfaceCarving() instead of sharing the
        // source's object.
        if (region && !sameSurface(surface, source->surface) && source->surface)
            surface = TykPtr<Surface>(source->surface->clone(surfaceCarving()));
        setDirty();
    } else {
        if (region == on)
            return true;
        if (on) {
            if (defaultCut) {
                defaultCut->setDepth(quarterInch());
                // A cut still set to full depth would not be limited to the quarter inch just
                // given, so the flag is cleared too.
                if (defaultCut->fullDepth) {
                    qDebug("Carving::setRegion: clearing stale pierce on \"%s\"", qPrintable(name));
                    defaultCut->setFullDepth(false);
                }
            }
        } else if (currentCut) {
            currentCut->setDepth(quarterInch());
        }
        // Recorded both ways, so that undoing a switch off brings the region back.
        recordEvent(new UndoEvent(this, RegionEvent));
        region = on;
        setDirty();
        if (!isSweepRail(surface)) {
            // The siblings' fields are written directly. Calling setRegion() on a copy would lead
            // back to its master, which already holds the new value and would return at once,
            // leaving the copy unchanged. Siblings already at that value get no event.
            for (const Sibling& s : siblings()) {
                Carving* c = of(s);
                if (!c || c->region == on)
                    continue;
                c->recordEvent(new UndoEvent(c, RegionEvent));
                c->region = on;
                c->setDirty();
                if (c->_board)
                    c->_board->infoChanged(c);
            }
        }
    }
    if (_board)
        _board->infoChanged(this);
    return true;
}

bool Carving::setSurface(const TykPtr<Surface>& s)
{
    // Just a real surface is handed to the source; clearing one (null or TypeNone) carries on
    // below and acts on the union itself.
    if (_carvingType == Union && hasType(s)) {
        if (Carving* source = unionSource()) {
            source->setSurface(s);
            if (source->surface)
                surface = TykPtr<Surface>(source->surface->clone(surfaceCarving()));
            setDirty();
            return true;
        }
    }
    // A copy sends an ordinary surface to its master, which spreads it over the family. Rails and
    // clearing calls stay with this carving and run through the code below.
    if (_master && hasType(s) && !isSweepRail(s)) {
        _master->setSurface(s);
        if (s->type == Surface::TypePuff || s->type == Surface::TypeEdgeProfile)
            s->setRegion(_master->surfaceCarving(), true);
        return true;
    }
    if (sameSurface(surface, s))
        return true;

    // The new value goes first and the old one second in these events; undoModifier() relies on
    // that order for redo and undo. It must be recorded before the assignment, while `surface`
    // still holds the old value.
    recordEvent(new UndoEv2<TykPtr<Surface>, TykPtr<Surface>>(this, SurfaceEvent, s, surface));
    surface = s;

    if (isSweepRail(s)) {
        // The rail surface names the carving it sweeps along as its region.
        Carving* rail = fromSurfaceCarving(s->regionCarving());
        if (rail == this)
            rail = nullptr;
        // The pairing is kept on both carvings, and each side that changes records its own event,
        // so undo restores each field separately.
        if (rail != sweepMate) {
            recordEvent(new UndoEv2<Carving*, Carving*>(this, SweepMateEvent, rail, sweepMate));
            sweepMate = rail;
        }
        if (rail && rail->sweepMate != this) {
            rail->recordEvent(new UndoEv2<Carving*, Carving*>(rail, SweepMateEvent, this, rail->sweepMate));
            rail->sweepMate = this;
        }
    } else if (Carving* mate = sweepMate; mate && !isSweepRail(mate->surface)) {
        if (mate->sweepMate) {
            mate->recordEvent(new UndoEv2<Carving*, Carving*>(mate, SweepMateEvent, nullptr, mate->sweepMate));
            mate->sweepMate = nullptr;
        }
        recordEvent(new UndoEv2<Carving*, Carving*>(this, SweepMateEvent, nullptr, mate));
        sweepMate = nullptr;
    }

    // Keeps the default cut's rise in step with the surface. With a surface, a rise of 0 or one
    // held as a dimension becomes a plain 100, while a plain 40 stays 40; without a surface the
    // rise returns to 0.
    if (defaultCut) {
        if (hasType(s)) {
            if (defaultCut->rise.isEqual(Dim(0)) || defaultCut->riseDimension) {
                defaultCut->setRiseDimension(false);
                defaultCut->setRise(100);
            }
        } else {
            defaultCut->setRiseDimension(false);
            defaultCut->setRise(0);
        }
    }

    if (!isSweepRail(s)) {
        for (const Sibling& sib : siblings()) {
            Carving* c = of(sib);
            if (!c || sameSurface(c->surface, s))
                continue;
            // Each sibling gets its own clone tied to its own surfaceCarving(); a null surface is
            // passed on as null.
            TykPtr<Surface> mine(s ? s->clone(c->surfaceCarving()) : nullptr);
            c->recordEvent(new UndoEv2<TykPtr<Surface>, TykPtr<Surface>>(c, SurfaceEvent, mine, c->surface));
            c->surface = mine;
            c->setDirty();
            if (c->_board)
                c->_board->infoChanged(c);
        }
    }
    setDirty();
    if (_board)
        _board->infoChanged(this);
    return true;
}

// Sets this side of the pair alone; the mate's field is left to the caller.
void Carving::setSweepMate(Carving* mate)
{
    if (mate == sweepMate)
        return;
    recordEvent(new UndoEv2<Carving*, Carving*>(this, SweepMateEvent, mate, sweepMate));
    sweepMate = mate;
}

// The family's envelope and trajectory live on its root, which frees them; copies read them
// through it, so that no object is held (and freed) twice.
void Carving::setEnvelope(Envelope* e)
{
    Carving* root = familyMaster();
    if (root != this) {
        root->setEnvelope(e);
        return;
    }
    // Setting the same envelope again must stop here: without a history, the branch below would
    // destroy the very object being set.
    if (e == envelope)
        return;
    // The replaced envelope lives in the event until the history drops it.
    if (history()) {
        recordEvent(new UndoEv2<Envelope*, Envelope*>(this, EnvelopeEvent, e, envelope));
    } else if (envelope) {
        if (CarvingShapeOps* ops = CarvingShapeOps::instance())
            ops->destroy(envelope);
    }
    envelope = e;
    setAllDirty();
}

void Carving::setPatternTrajectory(PatternTrajectory* t, bool recordUndo)
{
    Carving* root = familyMaster();
    if (root != this) {
        root->setPatternTrajectory(t, recordUndo);
        return;
    }
    // As with the envelope, this test keeps a trajectory from being destroyed and then stored
    // again.
    if (t == trajectory)
        return;
    // The replaced trajectory lives in the event until the history drops it;
    // with no event to hold it, it goes now.
    if (recordUndo && history()) {
        recordEvent(new UndoEv2<PatternTrajectory*, PatternTrajectory*>(this, TrajectoryEvent, t, trajectory));
    } else if (trajectory) {
        if (CarvingShapeOps* ops = CarvingShapeOps::instance())
            ops->destroy(trajectory);
    }
    trajectory = t;
    setAllDirty();
}

void Carving::setDecorated(bool on)
{
    if (decorated == on)
        return;
    recordEvent(new UndoEv2<bool, bool>(this, DecoratedEvent, on, decorated));
    decorated = on;
    // Depends on the pattern and not on `on`: 0 for a pattern body with a render mode other than
    // Raster, 100 for a Raster body or none.
    optLevel = (pattern.body && pattern.body->renderMode != Pattern::Raster) ? 0 : 100;
    setDirty();
}

void Carving::setFlattened(bool on)
{
    if (flattened == on)
        return;
    recordEvent(new UndoEv2<bool, bool>(this, FlattenedEvent, on, flattened));
    flattened = on;
    setDirty();
}

bool Carving::canTilt() const
{
    // A pattern carving that fails this test can still tilt through its surface or region below.
    if (_carvingType == PatternCarving && (!pattern.body || pattern.body->renderMode == Pattern::Raster))
        return true;
    if (hasType(surface))
        return true;
    return region;
}

// The event is recorded just when the copy was really in the list, so a repeated call is harmless.
// The copy's own _master pointer is left as it is.
bool Carving::delChild(Carving* copy, bool recordUndo)
{
    const bool found = mirrorCopies.removeAll(copy) > 0;
    if (found && recordUndo)
        recordEvent(new UndoEv1<Carving*>(this, CopyRemovedEvent, copy));
    return found;
}

bool Carving::remove(bool recordUndo)
{
    // Nothing is touched unless the node can leave its list: a refusal half-way would leave
    // links and constraints gone from a carving still in the document.
    if (!isListed())
        return false;
    // A copy's ties on its source's side first: found through the copy's
    // own ties, which go next.
    for (Constraint* tie : CarvingMirrorTies::sourceTies(*this))
        tie->remove(recordUndo ? history() : nullptr);
    for (Vertex* v : std::as_const(_vertices))
        v->removeConstraints(recordUndo);
    if (_master)
        _master->delChild(this, recordUndo);
    // Iterates over a snapshot, because each copy's remove() calls delChild() on this carving and
    // shrinks mirrorCopies during the loop.
    const QList<Carving*> copies = mirrorCopies;
    for (Carving* copy : copies) {
        copy->remove(recordUndo);
        // Normally finds nothing, as the copy has already unhooked itself. It matters when the
        // copy refused removal because it was not listed: the link is still dropped.
        delChild(copy, recordUndo);
    }
    if (Carving* mate = sweepMate) {
        // The mate is a rail sweeping along this carving, so its surface would go on naming a
        // removed carving; it gets a new default Surface and loses its region.
        if (isSweepRail(mate->surface) && fromSurfaceCarving(mate->surface->regionCarving()) == this) {
            mate->setSurface(TykPtr<Surface>(new Surface()));
            mate->setRegion(false);
        } else if (mate->sweepMate == this) {
            // Only the mate's pairing with this carving goes: a mate that has
            // since been paired with another rail keeps that pair.
            mate->recordEvent(new UndoEv2<Carving*, Carving*>(mate, SweepMateEvent, nullptr, mate->sweepMate));
            mate->sweepMate = nullptr;
        }
    }
    if (!CarvingNode::remove(recordUndo))
        return false;
    // Recentering waits until the node has really left its list; _master is still set, since
    // delChild() changes just the master's list.
    if (_master)
        _master->recenter();
    return true;
}

// Writes the fields directly, since the setters would record new events while history is being
// replayed. Codes not listed here return false with nothing changed.
bool Carving::undoModifier(UndoEvent* event, bool redo)
{
    switch (event->code) {
    case SurfaceEvent: {
        auto* e = static_cast<UndoEv2<TykPtr<Surface>, TykPtr<Surface>>*>(event);
        surface = redo ? e->value1 : e->value2;
        if (_board)
            _board->infoChanged(this);
        break;
    }
    case SweepMateEvent: {
        auto* e = static_cast<UndoEv2<Carving*, Carving*>*>(event);
        sweepMate = redo ? e->value1 : e->value2;
        break;
    }
    case EnvelopeEvent: {
        auto* e = static_cast<UndoEv2<Envelope*, Envelope*>*>(event);
        envelope = redo ? e->value1 : e->value2;
        break;
    }
    case TrajectoryEvent: {
        auto* e = static_cast<UndoEv2<PatternTrajectory*, PatternTrajectory*>*>(event);
        trajectory = redo ? e->value1 : e->value2;
        break;
    }
    default:
        return false;
    }
    setDirty();
    if (_board)
        _board->setNeedsRender();
    return true;
}

namespace {

// Compares through Dim::isEqual() instead of testing the raw doubles for equality.
bool samePoint(const Vertex* v, double x, double y)
{
    return v && Dim(v->ConsPoint::x).isEqual(Dim(x)) && Dim(v->ConsPoint::y).isEqual(Dim(y));
}

} // namespace

// Moves the outline into new carvings, one for each path that has curves. For a closed square A B
// C D cut at A and C, with two curves in `first`, the first carving gets A, B, C and the second
// gets a new vertex at C, then D, then a copy of A.
void Carving::split(SmPath* first, SmPath* second)
{
    Vertex* V = this->first(Vertex::OutlinePoint);
    if (!V || !_board)
        return;
    // The outline in walking order, taken before anything moves: moving a vertex relinks
    // what it leaves behind.
    QList<Vertex*> chain;
    bool loop = false;
    for (Vertex* v = V; v; v = v->nextLink) {
        // Coming back to the start vertex marks a closed outline, which needs its closing vertex
        // rebuilt at the end.
        if (v == V && !chain.isEmpty()) {
            loop = true;
            break;
        }
        // Stops a chain that circles without ever returning to V, which would otherwise loop
        // forever.
        if (chain.size() > _vertices.size())
            break;
        chain.append(v);
    }
    // Drawn before any vertex moves, while the path is still whole; both new carvings share it.
    const QImage icon = getSmPath() ? getSmPath()->toPixmap(24, 24).toImage() : QImage();
    auto finish = [&](Carving* c) {
        c->updateVertices(true);
        c->iconImage = icon;
        c->moveTo(nullptr, nullptr);
        c->setSelected(true, true);
    };

    const int firstCurves = first ? first->curveCount() : 0;
    qsizetype at = 0; // chain index of N, the next vertex to move
    D<double> centre(0, 0, false);
    if (firstCurves > 0) {
        auto* c1 = new Carving(_board, _face, VectorOutline);
        int moved = 0;
        while (at < chain.size()) {
            Vertex* v = chain[at];
            // Counts outline points, one per curve, and stops at the next outline point. Points of
            // other types between them therefore travel with the outline point before them.
            if (moved >= firstCurves && v->vertexType == Vertex::OutlinePoint)
                break;
            if (v->vertexType == Vertex::OutlinePoint)
                ++moved;
            mvVertex(v, c1, nullptr);
            ++at;
        }
        // value() gives null past the end of the chain, where indexing would be invalid.
        Vertex* n = chain.value(at);
        double ex = 0, ey = 0;
        first->curves().last()->endPt(ex, ey);
        if (n && samePoint(n, ex, ey)) {
            // The centre belongs to the curve leaving this vertex, which goes to the second
            // carving. It is saved before clrCenter() wipes it from what is now the end of the
            // first.
            centre = n->center();
            mvVertex(n, c1, nullptr);
            n->clrCenter(true);
            ++at;
        } else {
            // The cut falls inside a curve, so a new end vertex is made there. The centre of the
            // curve being cut is kept for its remainder, and the previous vertex's midpoints are
            // refreshed because its curve now ends earlier.
            Vertex* prev = at > 0 ? chain[at - 1] : nullptr;
            if (prev)
                centre = prev->center();
            c1->addVertex(ex, ey, Vertex::OutlinePoint, n ? n->form : Vertex::LineForm,
                          n ? n->join : Vertex::PlainJoin, nullptr);
            if (prev)
                prev->updateMidpoints(true);
        }
        finish(c1);
    }
    if (!second || second->curveCount() == 0)
        return;

    auto* c2 = new Carving(_board, _face, VectorOutline);
    double sx = 0, sy = 0;
    second->curves().first()->startPt(sx, sy);
    // With no first part, V stays in this carving and the second one starts from a vertex made in
    // its place, so moving begins at index 1.
    if (firstCurves == 0) {
        centre = V->center();
        at = 1;
    }
    Vertex* n = chain.value(at);
    if (!n || !samePoint(n, sx, sy)) {
        // The vertex before the cut describes the curve leaving it, so its form and join, and for
        // an arc its direction and saved centre, carry over to the new start.
        Vertex* p = at > 0 ? chain[at - 1] : V;
        Vertex* made = c2->addVertex(sx, sy, Vertex::OutlinePoint, p->form, p->join, nullptr);
        if (made && p->form == Vertex::ArcForm) {
            made->reverseArc(p->isArcReversed());
            if (centre.zero)
                made->setCenter(centre.dx, centre.dy, true, nullptr);
        }
    }
    for (; at < chain.size(); ++at)
        if (chain[at] != V)
            mvVertex(chain[at], c2, nullptr);
    if (loop) {
        // V is not moved into the second carving, so a copy of it closes the last curve there. Its
        // incoming handle is copied as well, with automatic handles off first so that the position
        // is kept as given.
        Vertex* last = c2->addVertex(V->ConsPoint::x, V->ConsPoint::y, Vertex::OutlinePoint, V->form, V->join, nullptr);
        if (last && last->prevHandle && V->prevHandle) {
            last->autoHandles = false;
            ConsPoint::moveToXY(last->prevHandle, V->prevHandle->x, V->prevHandle->y, SolveInteractive, history());
        }
    }
    c2->updateVertices(true);
    if (Vertex* v = c2->first(Vertex::OutlinePoint))
        v->updateMidpoints(true);
    finish(c2);
}

// Mirror families (copies that follow their source) and derived carvings.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingMirrorTies.h"
#include "carving/Cut.h"

#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/LineMirrorCons.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/PathSpline.h"
#include "patterns/Surface.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// A cut `owner` owns with the settings of a cut of the source, its mate
// copied with it so that a pair stays a pair; `made` maps each source cut to
// its copy.
Cut* plainCopyOfCut(Carving* owner, Cut* cut, QHash<Cut*, Cut*>& made)
{
    // A source cut met before gives the copy made then, so points that share a cut in the source
    // share one in the copy.
    if (Cut* mine = made.value(cut))
        return mine;
    auto* mine = new Cut(owner, cut->bit, cut->depth, cut->rise, cut->inset, cut->cutInset);
    mine->copySettingsFrom(cut);
    // Entered before the mate is followed. Where two cuts are each other's mate, the inner call
    // finds this entry and the recursion ends, leaving the two copies paired with each other.
    made.insert(cut, mine);
    owner->ownCuts.insert(mine);
    if (cut->mate)
        mine->mate = plainCopyOfCut(owner, cut->mate, made);
    return mine;
}

} // namespace

// Combines the types of two links of a family into one. A type that is not a reflection adds
// nothing, so the other is returned as it is.
int Carving::composeMirror(int a, int b)
{
    const bool aMirror = a >= MirrorX && a <= MirrorXY;
    const bool bMirror = b >= MirrorX && b <= MirrorXY;
    if (!aMirror)
        return b;
    if (!bMirror)
        return a;
    // Bit 1 mirrors x, bit 2 mirrors y; mirroring twice is the identity.
    const int t = a ^ b;
    // MirrorX then MirrorY is 1 ^ 2 = 3, MirrorXY; MirrorXY then MirrorX is 3 ^ 1 = 2, MirrorY.
    // Equal types give 0, which is reported as LinkedCopy: unreflected but still linked.
    return t == 0 ? LinkedCopy : t;
}

bool Carving::isMirror() const
{
    // Depends on the order of the enum: a type strictly between NotCopy and PlainCopy counts,
    // provided there is a source.
    return _master && _mirrorType > NotCopy && _mirrorType < PlainCopy;
}

void Carving::addChild(Carving* copy, bool recordUndo)
{
    // Makes the downward link alone; the callers here set the copy's _master and _mirrorType
    // before they call.
    mirrorCopies.append(copy);
    if (recordUndo)
        recordEvent(new UndoEv1<Carving*>(this, CopyAddedEvent, copy));
}

// Climbs to the root of the family and composes the types met on the way. A MirrorX copy of a
// MirrorY copy yields the root with MirrorXY; a carving without a source yields itself with
// LinkedCopy.
VertexCarving::Sibling Carving::master() const
{
    int type = LinkedCopy;
    const Carving* c = this;
    while (c->_master) {
        type = composeMirror(type, c->_mirrorType);
        c = c->_master;
    }
    return Sibling{const_cast<Carving*>(c), type};
}

// Walks the tree below `node`, where `type` is the reflection that leads from this carving to
// `node`. This carving is left out of the list, but its own copies are still visited.
void Carving::siblingRecurse(QList<Sibling>& out, const Carving* node, int type) const
{
    if (node != this)
        out.append(Sibling{const_cast<Carving*>(node), type});
    for (const Carving* child : node->mirrorCopies)
        siblingRecurse(out, child, composeMirror(type, child->_mirrorType));
}

QList<VertexCarving::Sibling> Carving::siblings() const
{
    QList<Sibling> out;
    const Sibling root = master();
    // Starts with the reflection from this carving up to the root and composes each step down.
    // From a MirrorX copy, a MirrorY copy of the same root comes out as 1 ^ 2 = MirrorXY, and
    // another MirrorX copy as LinkedCopy.
    siblingRecurse(out, of(root), root.mirror);
    return out;
}

// Maps a point by its offset from the first outline point, applied at the sibling's first outline
// point. The third member of the result tells whether the mapping worked; it is false when either
// carving has no outline point.
D<double> Carving::mapToSibling(const Sibling& sibling, double x, double y) const
{
    const Vertex* a = first(Vertex::OutlinePoint);
    const Vertex* b = sibling.carving ? sibling.carving->first(Vertex::OutlinePoint) : nullptr;
    if (!a || !b)
        return D<double>(0, 0, false);
    const double ax = a->ConsPoint::x, ay = a->ConsPoint::y;
    const double bx = b->ConsPoint::x, by = b->ConsPoint::y;
    switch (sibling.mirror) {
    case MirrorX:
        // With reference points at x 10 here and x 50 there, x 12 lies 2 to the right and maps to
        // 48, 2 to the left.
        return D<double>(bx - (x - ax), y - ay + by, true);
    case MirrorY:
        return D<double>(x - ax + bx, by - (y - ay), true);
    case MirrorXY:
        return D<double>(bx - (x - ax), by - (y - ay), true);
    default:
        // Plain translation between the two reference points.
        return D<double>(x - ax + bx, y - ay + by, true);
    }
}

bool Carving::isMirrorOf(const VertexCarving* other) const
{
    const auto* c = static_cast<const Carving*>(other);
    // Looks at direct links, in both directions; two copies of one source are not mirrors of each
    // other here. A null argument gives false, because isMirror() already requires a source.
    return (isMirror() && _master == c) || (c && c->isMirror() && c->_master == this);
}

bool Carving::isSiblingOf(const VertexCarving* other) const
{
    // siblings() leaves this carving out, so it is not its own sibling.
    for (const Sibling& s : siblings())
        if (s.carving == other)
            return true;
    return false;
}

void Carving::addDerivedDependent(Carving* dependent)
{
    // Kept free of duplicates, so registering the same dependent again changes nothing.
    if (!derivedDependents.contains(dependent))
        derivedDependents.append(dependent);
}

void Carving::removeDerivedDependent(Carving* dependent)
{
    derivedDependents.removeAll(dependent);
}

void Carving::forgetDerivedSource(Carving* source)
{
    derivedSources.removeAll(source);
    cropSources.removeAll(source);
    // The crop pattern is kept while one crop source remains and is reset with the last.
    if (cropSources.isEmpty())
        cropPattern = Pattern();
}

Carving* Carving::getDerivedUnion() const
{
    // A union that its board does not list is passed over, so an entry in derivedDependents alone
    // is not enough to count.
    for (Carving* d : derivedDependents)
        if (d->_carvingType == Union && d->_board && d->_board->findNode(d) >= 0)
            return d;
    return nullptr;
}

bool Carving::hasDerivedUnion() const
{
    return getDerivedUnion() != nullptr;
}

bool Carving::shadowedByUnion() const
{
    // A mirror is also shadowed through its direct source, even when the union is not among its
    // own dependents.
    return hasDerivedUnion() || (isMirror() && _master->hasDerivedUnion());
}

// ---- Copies ----

Carving::Carving(Carving* source, int type, D<double> offset, CarvingBoard* board, int face)
    : CarvingNode(CarvingNodeType, board ? board : source->_board, face < 0 ? source->_face : face)
{
    name = source->name;
    iconImage = source->iconImage;
    init(static_cast<Type>(source->_carvingType));
    // Every type but these two keeps a link to the source, and that choice decides below whether
    // cuts are shared and how the vertices are made.
    const bool linked = type != PlainCopy && type != DetachedCopy;
    if (linked) {
        // Set before the vertices are made: mirrorVertices() compares _master with the source to
        // tell a linked copy from a plain one.
        _master = source;
        _mirrorType = type;
        source->addChild(this, true);
    }
    if (_carvingType == PathCarving && source->pathSpline && _board) {
        // The cast relies on PathSpline::MirrorType numbering its mirrors as the carving types do.
        // Other copies take the path unchanged.
        if (type >= MirrorX && type <= MirrorXY)
            pathSpline = new PathSpline(source->pathSpline, static_cast<PathSpline::MirrorType>(type),
                                        _board->faceWidth(0) / 2, _board->faceHeight(0) / 2);
        else
            pathSpline = new PathSpline(*source->pathSpline);
    }

    // Decides who owns the cut. A detached copy, or one given a board, starts with an empty cut of
    // its own; a linked copy shares the source's cut object, so an edit of it shows in both; a
    // plain copy gets its own cut with the same settings.
    if (type == DetachedCopy || board) {
        defaultCut = new Cut(this, nullptr, 0, 0, 0, 0);
    } else if (linked) {
        defaultCut = source->defaultCut;
    } else if (_board) {
        defaultCut = new Cut(this, nullptr, 0, 0, 0, 0);
        defaultCut->copySettingsFrom(source->defaultCut);
    }
    // Follows the same split: a linked copy without a given board shares the source's current cut,
    // and the others begin on their default cut.
    currentCut = linked && !board && type != DetachedCopy ? source->currentCut : defaultCut;

    pattern = source->pattern;
    angle = source->angle;
    hFlipped = source->hFlipped;
    vFlipped = source->vFlipped;
    hTiltAngle = source->hTiltAngle;
    vTiltAngle = source->vTiltAngle;
    // A reflection reverses the flip and the tilt along its axis: a horizontal tilt of 15 becomes
    // -15. MirrorXY passes both this test and the next, so both axes are reversed.
    if (type == MirrorX || type == MirrorXY) {
        hFlipped = !hFlipped;
        hTiltAngle = -hTiltAngle;
    }
    if (type == MirrorY || type == MirrorXY) {
        vFlipped = !vFlipped;
        vTiltAngle = -vTiltAngle;
    }

    autoClose = source->autoClose;
    closed = source->closed;
    arcOval = source->arcOval;
    region = source->region;
    inverted = source->inverted;
    cutOut = source->cutOut;
    cutInner = source->cutInner;
    cutHidden = source->cutHidden;
    cutSize = source->cutSize;
    _aspectRatio = source->_aspectRatio;
    vCentered = source->vCentered;
    hCentered = source->hCentered;
    sweepMate = source->sweepMate;
    decorated = source->decorated;
    flattened = source->flattened;
    feather = source->feather;
    featherFlip = source->featherFlip;
    floorFeather = source->floorFeather;
    draft = source->draft;
    dither = source->dither;
    optLevel = source->optLevel;
    _tabProfile = source->_tabProfile;
    tabHeight = source->tabHeight;
    tabWidth = source->tabWidth;
    tabDepth = source->tabDepth;
    tiltMaskFallThrough = source->tiltMaskFallThrough;
    // Envelope and trajectory belong to the family's root; a copy only reads
    // them through its source.
    surface = TykPtr<Surface>(source->surface ? source->surface->clone(surfaceCarving()) : new Surface());

    if (type == DetachedCopy) {
        // Callers add the vertices themselves.
    } else if (linked || _carvingType == PatternCarving) {
        // Pattern carvings come here even when unlinked, because initVerticesForMCopy() returns at
        // once for them.
        mirrorVertices(source, offset);
    } else {
        initVerticesForMCopy(source);
    }
    if (_board)
        moveTo(nullptr, nullptr);
}

// Finds the distances on the source's side that are tied to the copy through a shared value. If
// the copy's v0 and v1 and the source's s0 and s1 have distances with the same value V, the walk
// goes from v0 to its distance, on to V, and from there to the distance between s0 and s1. A copy
// that is not linked has none.
QList<Constraint*> CarvingMirrorTies::sourceTies(const Carving& copy)
{
    QList<Constraint*> ties;
    const int type = copy._mirrorType;
    if (!copy._master || type == Carving::NotCopy || type == Carving::PlainCopy || type == Carving::DetachedCopy)
        return ties;
    // Handles count as the copy's points as well as the vertices, so a constraint on a handle
    // alone is recognised as the copy's own.
    QSet<const ConsVar*> own;
    for (const Vertex* v : copy.vertices())
        for (const ConsVar* p : {static_cast<const ConsVar*>(v), static_cast<const ConsVar*>(v->prevHandle),
                                 static_cast<const ConsVar*>(v->nextHandle)})
            if (p)
                own.insert(p);
    // Tells the copy's own constraints from those of the source: one that touches any of the
    // copy's points is not reported.
    auto touchesOwn = [&own](const Constraint* c) {
        for (int i = 0; i < c->count; ++i)
            if (own.contains(c->var(i)))
                return true;
        return false;
    };
    QSet<const Constraint*> seen;
    for (const Vertex* v : copy.vertices()) {
        for (const ConsPoint* p : {static_cast<const ConsPoint*>(v), static_cast<const ConsPoint*>(v->prevHandle),
                                   static_cast<const ConsPoint*>(v->nextHandle)}) {
            if (!p)
                continue;
            for (int i = 0; i < p->constraints.count; ++i) {
                const Constraint* mine = p->constraints.at(i);
                for (int j = 0; mine && j < mine->count; ++j) {
                    // A tie's value is its own, made with it; the shared
                    // registers (zero, square) join everything and no pair.
                    const ConsVar* value = mine->var(j);
                    if (!value || value->isPoint() || value == ConsValue::zero() || value == ConsValue::square())
                        continue;
                    for (int k = 0; k < value->constraints.count; ++k) {
                        Constraint* partner = value->constraints.at(k);
                        if (partner && partner != mine && partner->kind == Constraint::Distance &&
                            !seen.contains(partner) && !touchesOwn(partner)) {
                            // The same partner can be reached from several points, for instance
                            // from both ends of a distance. refreshMirror() deletes what is
                            // returned, so each must be listed once.
                            seen.insert(partner);
                            ties.append(partner);
                        }
                    }
                }
            }
        }
    }
    return ties;
}

void Carving::mirrorVertices(Carving* source, D<double> offset)
{
    if (_mirrorType == DetachedCopy)
        return;
    ConsValue* dx = nullptr;
    ConsValue* dy = nullptr;
    // The flag asks for offset values even when both offsets are 0, as refreshMirror() does for a
    // LinkedCopy. Without it a zero offset leaves both pointers null.
    if (offset.dx != 0 || offset.dy != 0 || offset.zero) {
        dx = ConsValue::global(offset.dx, false);
        dy = ConsValue::global(offset.dy, false);
    }
    const bool linked = _master == source;
    // An unlinked pattern copy takes at most the first five vertices: 8 in the source give 5, and
    // 3 give 3. Linked copies take them all.
    const int count = (_carvingType == PatternCarving && !linked) ? std::min<int>(5, source->_vertices.size())
                                                                  : static_cast<int>(source->_vertices.size());
    // Vertices are appended in the source's order, so equal indices pair a point with its image;
    // manageMirrorUnion() relies on that.
    for (int i = 0; i < count; ++i)
        appendVertex(new Vertex(this, source->_vertices[i], linked ? _mirrorType : PlainCopy, dx, dy));
    updateVertices(false);
}

void Carving::initVerticesForMCopy(Carving* source)
{
    if (_carvingType == PatternCarving)
        return;
    // The copy is no family member: the cuts its points would share with the
    // source (freed with the source's family) become its own.
    QHash<Cut*, Cut*> cuts;
    for (Vertex* sv : std::as_const(source->_vertices)) {
        auto* v = new Vertex(this, sv, PlainCopy, nullptr, nullptr);
        // Points on the source's default cut are not given a copied cut here. The map outlives the
        // single pass, so two points on one source cut end up on one copy.
        if (v->cut && v->cut->carving != this && v->cut != source->defaultCut)
            v->cut = plainCopyOfCut(this, v->cut, cuts);
        // Applies where the new vertex did not already get a centre.
        if (const Vertex::CenterPt* sc = sv->centerPt; sc && !v->centerPt) {
            // The arc keeps its centre: a centre of its own with the same
            // place and values, owned by the copy's vertex, so that the
            // constraints copied below find it.
            auto* centre = new Vertex::CenterPt(v, sc->x, sc->y);
            centre->fixed = sc->fixed;
            // Carries the read-only state over with the radius, so a locked radius stays locked in
            // the copy.
            centre->radius.init(sc->radius.value, sc->radius.isReadOnly());
            centre->outTangent.value = sc->outTangent.value;
            centre->inTangent.value = sc->inTangent.value;
            v->centerPt = centre;
        }
        if (sv->prevHandle && v->prevHandle)
            v->prevHandle->set(sv->prevHandle->x, sv->prevHandle->y, nullptr);
        if (sv->nextHandle && v->nextHandle)
            v->nextHandle->set(sv->nextHandle->x, sv->nextHandle->y, nullptr);
        appendVertex(v);
    }
    updateVertices(false);
    // Comes last because the constraints refer to points that must exist by then: the vertices,
    // their handles and the arc centres.
    Constraint::copy(*source, *this);
}

// ---- The carving as a surface sees it ----

bool Carving::SurfaceLink::isMirror() const
{
    return carving->isMirror();
}

void Carving::SurfaceLink::setDirty()
{
    carving->setDirty();
}

SurfaceCarving* Carving::SurfaceLink::mirrorSource() const
{
    // Null for a carving without a source, which marks the root of the family for the surface.
    return carving->_master ? carving->_master->surfaceCarving() : nullptr;
}

MirrorType Carving::SurfaceLink::mirrorType() const
{
    switch (carving->_mirrorType) {
    case MirrorX:
        return MirrorColumns;
    case MirrorY:
        return MirrorRows;
    case MirrorXY:
        return MirrorBoth;
    // Linked copies that are not one of the three reflections, line mirrors among them, are
    // reported as unreflected.
    default:
        return MirrorNone;
    }
}

TykPtr<Surface> Carving::SurfaceLink::surface() const
{
    return carving->surface;
}

SurfaceCarving* Carving::SurfaceLink::otherRail() const
{
    // The other rail is the sweep mate's surface view, null when there is no mate.
    return carving->sweepMate ? carving->sweepMate->surfaceCarving() : nullptr;
}

// ---- Keeping copies in step ----

bool Carving::setupLineMirror(Carving* source, ConsPoint* p, ConsPoint* q)
{
    // Refused before anything is changed, so a false result leaves the carving and the source as
    // they were.
    if (!source || !p || !q || source == this)
        return false;
    _master = source;
    _mirrorType = LineMirror;
    source->addChild(this, true);
    Undo* h = history();
    const double ux = q->x - p->x, uy = q->y - p->y;
    const double len2 = ux * ux + uy * uy;
    // With unequal counts the surplus vertices of the longer carving get no mirror constraint.
    const qsizetype n = std::min(_vertices.size(), source->_vertices.size());
    for (qsizetype i = 0; i < n; ++i) {
        Vertex* v = _vertices[i];
        Vertex* sv = source->_vertices[i];
        if (!v->isConstrainable())
            continue;
        // Guards the division by len2: when p and q are less than one unit apart the points are
        // not placed, but the constraint is still made.
        if (len2 >= 1) {
            const double wx = sv->ConsPoint::x - p->x, wy = sv->ConsPoint::y - p->y;
            // Projects the source point on the line and goes as far again beyond it. With p (0,0),
            // q (10,0) and the point (3,4), s is 30 / 100 = 0.3, the foot is (3,0) and the image
            // is (3,-4).
            const double s = (wx * ux + wy * uy) / len2;
            const double px = p->x + s * ux, py = p->y + s * uy;
            v->ConsPoint::set(2 * px - sv->ConsPoint::x, 2 * py - sv->ConsPoint::y, nullptr);
        }
        auto* c = new LineMirrorCons(v, sv, p, q, h);
        c->activate(SolveThorough, h);
    }
    setDirty();
    return true;
}

// Rebuilds the copy's vertices from its source. All old vertices are deleted, so pointers to them
// must not be kept across this call. Line mirrors are left out, as their constraints keep them in
// step.
void Carving::refreshMirror()
{
    const bool linked = _mirrorType == MirrorX || _mirrorType == MirrorY || _mirrorType == MirrorXY ||
                        _mirrorType == LinkedCopy;
    if (!_master || !linked)
        return;
    double dx = 0, dy = 0;
    if (_mirrorType == LinkedCopy) {
        // The offsets live in the distances that tie the first vertex to the source's.
        Vertex* mine = _vertices.value(0);
        // value(0) gives null for an empty list, in which case the offsets stay 0.
        Vertex* theirs = _master->_vertices.value(0);
        bool haveX = false, haveY = false;
        if (mine && theirs) {
            for (int i = 0; i < mine->constraints.count; ++i) {
                Constraint* c = mine->constraints.at(i);
                if (!c || !c->isActive() || c->kind != Constraint::Distance)
                    continue;
                auto* d = static_cast<DistanceCons*>(c);
                const bool joins = (d->a() == theirs && d->b() == mine) || (d->a() == mine && d->b() == theirs);
                if (!joins || !d->c())
                    continue;
                // The distance runs from a to b. When the source's vertex is b the sign is turned,
                // so that the offset leads from source to copy: a stored -20 becomes 20.
                const double value = d->a() == theirs ? d->c()->value : -d->c()->value;
                // Axis 1 gives the x offset and axis 2 the y offset; the first active distance
                // found for each is the one used.
                if (d->axis == 1 && !haveX) {
                    dx = value;
                    haveX = true;
                } else if (d->axis == 2 && !haveY) {
                    dy = value;
                    haveY = true;
                }
            }
        }
        // Both offsets are needed; one alone is dropped and the copy is rebuilt at offset 0,0.
        if (!haveX || !haveY)
            dx = dy = 0;
    }
    // The ties the old vertices made on the source's side go with them
    // (found through the copy's own ties, so first): the new vertices make
    // their own, and the old ones would stay in the source's solve and file.
    for (Constraint* tie : CarvingMirrorTies::sourceTies(*this))
        if (Constraint::isRegistered(tie))
            delete tie;
    for (Vertex* v : std::as_const(_vertices)) {
        // The constraints are taken off while the vertex still exists, and it is deleted after
        // that.
        v->removeConstraints(false);
        delete v;
    }
    _vertices.clear();
    // The offsets were read above from ties that are gone by now, so the order of these steps
    // matters. Reflections pass 0,0 with the flag unset.
    mirrorVertices(_master, D<double>(dx, dy, _mirrorType == LinkedCopy));
    setDirty();
}

// Keeps the end of an open outline from being dragged over the mirror axis, and snaps it to the
// axis when close. Returns true when x or y was changed.
bool Carving::clampToMirrorAxis(Vertex* v, double& x, double& y) const
{
    Carving* partner = nullptr;
    int type = NotCopy;
    if (isReflectionCopy()) {
        partner = _master;
        type = _mirrorType;
    } else if (!mirrorCopies.isEmpty()) {
        // A source with several copies is held to the axis of its first copy.
        partner = mirrorCopies.first();
        type = partner->_mirrorType;
    }
    // MirrorXY reflects through a point and has no single axis to stop at, so it is not clamped.
    if (!partner || !v || (type != MirrorX && type != MirrorY))
        return false;
    Vertex* prev = v->prev(Vertex::OutlinePoint);
    Vertex* next = v->next(Vertex::OutlinePoint);
    // True for a point with two neighbours or with none, so that exactly the ends of an open
    // outline go on.
    if ((prev != nullptr) == (next != nullptr))
        return false;
    const Vertex* neighbour = prev ? prev : next;
    const D<double> image = mapToSibling(Sibling{partner, type}, x, y);
    if (!image.zero)
        return false;
    // An eighth of an inch in board units. Without a board it is 0 and the closeness test cannot
    // succeed, which leaves the crossing test.
    const double snap = _board ? _board->unitsPerInch() * 0.125 : 0.0;
    const bool alongX = type == MirrorX;
    double& proposed = alongX ? x : y;
    // The axis lies midway between a point and its image. The proposed value cancels out: with
    // first outline points at 10 and 90, a proposed 48 has its image at 52 and the axis is 50, as
    // it is for any other proposal.
    const double axis = (proposed + (alongX ? image.dx : image.dy)) / 2;
    const double from = alongX ? neighbour->ConsPoint::x : neighbour->ConsPoint::y;
    // Both comparisons are strict, so a neighbour lying exactly on the axis does not count as
    // being on the other side.
    const bool crosses = (from < axis && axis < proposed) || (proposed < axis && axis < from);
    if (!crosses && !(std::fabs(proposed - axis) < snap))
        return false;
    // The coordinate along the axis is left alone, so the point can still slide on it.
    proposed = axis;
    return true;
}

// ---- Derived unions ----

Carving* Carving::createUnion(Carving* a, Carving* b)
{
    // The union goes on the board and face of `a`, so that board must exist.
    if (!a || !b || !a->_board)
        return nullptr;
    auto* u = new Carving(a->_board, a->_face, Union);
    // The link is made in both directions: the union knows its sources, and each source lists it
    // as a dependent, which is where getDerivedUnion() looks.
    u->derivedSources = {a, b};
    a->addDerivedDependent(u);
    b->addDerivedDependent(u);
    u->iconImage = a->iconImage;
    return u;
}

// Joins an outline with its first mirror copy when an open end lies near the mirror axis. It acts
// from the source's side, so a call on the copy returns at once.
void Carving::manageMirrorUnion(bool update)
{
    if (_carvingType != VectorOutline || isMirror() || mirrorCopies.isEmpty())
        return;
    Carving* copy = mirrorCopies.first();
    const int type = copy->_mirrorType;
    if (type < MirrorX || type > MirrorXY)
        return;
    // The same eighth of an inch that clampToMirrorAxis() uses for its snap.
    const double snap = _board ? _board->unitsPerInch() * 0.125 : 0.0;

    QList<Vertex*> ends;
    for (Vertex* v : std::as_const(_vertices)) {
        if (v->vertexType != Vertex::OutlinePoint)
            continue;
        if (v->prev(Vertex::OutlinePoint) && v->next(Vertex::OutlinePoint))
            continue;
        // The image is the copy's vertex with the same index; value() gives null when the copy has
        // fewer vertices, and the point is skipped.
        const Vertex* image = copy->_vertices.value(v->index());
        if (!image)
            continue;
        // The axis is halfway to the image, so two points 20 apart are each 10 from it.
        const double toAxis = std::hypot(image->ConsPoint::x - v->ConsPoint::x, image->ConsPoint::y - v->ConsPoint::y) / 2;
        if (toAxis < snap)
            ends.append(v);
    }
    if (ends.isEmpty())
        return;

    Undo* h = history();
    // The ends were all chosen before the first is moved, so a move that shifts other points does
    // not alter the choice. MirrorXY matches neither branch: its ends stay put, but the union is
    // still made.
    for (Vertex* v : std::as_const(ends)) {
        const Vertex* image = copy->_vertices.value(v->index());
        if (type == MirrorY) {
            // An end at y 48 with its image at 52 goes to 50. It may then move along the axis but
            // not across it, which keeps the two halves joined.
            ConsPoint::moveToXY(v, v->ConsPoint::x, (v->ConsPoint::y + image->ConsPoint::y) / 2, SolveThorough, h);
            v->allowMotion(true, false, v->keepAspect, h);
        } else if (type == MirrorX) {
            ConsPoint::moveToXY(v, (v->ConsPoint::x + image->ConsPoint::x) / 2, v->ConsPoint::y, SolveThorough, h);
            v->allowMotion(false, true, v->keepAspect, h);
        }
    }

    // Tested after the ends are aligned, so a repeated call still pulls them to the axis but does
    // not make a second union.
    if (hasDerivedUnion())
        return;
    Carving* u = createUnion(this, copy);
    if (!u)
        return;
    if (region) {
        u->region = true;
        // The union gets a clone bound to its own surface view, so it does not share the surface
        // object with this carving.
        if (surface)
            u->surface = TykPtr<Surface>(surface->clone(u->surfaceCarving()));
    }
    if (currentCut && u->currentCut) {
        // Bits and cut-out flags are carried over here; the other settings of the cut are not.
        u->currentCut->setBit(currentCut->bit);
        u->currentCut->setCutBit(currentCut->cutBit);
        u->cutOut = cutOut;
        u->cutInner = cutInner;
    }
    // Runs last, when the surface, bits and flags it may depend on are in place.
    if (update)
        u->updateSelf(0);
}

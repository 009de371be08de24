// Vertices: construction (including the mirror image of a vertex in a mirrored
// carving), change notification with the upkeep of ellipse figures, and the
// simple queries of a vertex's place on its outline.
#include "constraints/Vertex.h"

#include "constraints/CenterPt.h"
#include "constraints/ConsMath.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/FigureEdit.h"
#include "constraints/Solver.h"
#include "constraints/VertexBoard.h"
#include "constraints/VertexCarving.h"

#include "geometry/Rounding.h"

#include <cmath>
#include <cstring>

namespace {

// Builds vertices, keeps carving, board and ellipse handles in step when one moves, and answers
// questions about links and list places. The constructors all start with init() and then adjust;
// the mirror constructor also leaves lasting constraints between source and image. A change
// reported to changed() marks the carving and board and may run ellipseUpkeep(), while x() and y()
// can work the other way and make a dirty carving update before they answer. The flag below is
// shared by all vertices and holds the ellipse upkeep back while it is true.
bool suppressCentres = false;

// A distance tie made by a mirrored vertex: created without undo and solved in.
void tie(ConsPoint* a, ConsPoint* b, ConsValue* v, int axis)
{
    auto* c = new DistanceCons(a, b, v, axis, nullptr);
    c->activate(SolveThorough, nullptr);
}

// A point or handle a vertex owns may already have gone with the
// free-standing variables when everything was cleared.
void deleteOwned(ConsPoint*& p)
{
    // The liveness test has to come before the delete, since the pointer may refer to a point that
    // is already freed.
    if (p && ConsVar::isLive(p))
        delete p;
    p = nullptr;
}

} // namespace

Vertex::Vertex(VertexCarving* c, Type t) : ConsPoint()
{
    init(c, t, 0.0, 0.0);
}

Vertex::Vertex(VertexCarving* c, Type t, double px, double py) : ConsPoint()
{
    init(c, t, px, py);
}

Vertex::Vertex(VertexCarving* c, Type t, int dist) : ConsPoint()
{
    init(c, t, 0.0, 0.0);
    double px = 0.0;
    double py = 0.0;
    // Without a carving, or when the outline has no point at that distance, the vertex stays at
    // (0, 0).
    if (c && c->pointAtDistance(dist, &px, &py, nullptr, nullptr, OutlinePoint))
        ConsPoint::set(px, py, nullptr);
    // Stored after init(), which resets the distance to 0.
    distance = dist;
    if (t == DistancePoint && c)
        cut = c->makeCut();
}

// Mirror 1 reflects x, 2 reflects y and 3 both; 0 and 4 copy position and settings but make no
// ties. The steps build on each other: place the image, copy the settings, tie the position, then
// tie the handles, whose branch depends on the copied form. The new vertex is not put into the
// carving's list here.
Vertex::Vertex(VertexCarving* c, Vertex* source, int mirror, ConsValue* xOffset, ConsValue* yOffset)
    : ConsPoint()
{
    // The stored coordinates are read directly, so copying a handle or distance point does not set
    // off an update of the source's carving.
    const double sx = source->ConsPoint::x;
    const double sy = source->ConsPoint::y;
    init(c, source->vertexType, sx + (xOffset ? xOffset->value : 0.0), sy + (yOffset ? yOffset->value : 0.0));
    VertexBoard* b = board();
    const bool mirrorX = mirror == 1 || mirror == 3;
    const bool mirrorY = mirror == 2 || mirror == 3;
    // Given offsets settle the position already; only without them is it mapped from one carving
    // to the other.
    if (!xOffset && !yOffset && c && source->carving) {
        const D<double> m = source->carving->mapToSibling(VertexCarving::Sibling{c, mirror}, sx, sy);
        double nx = m.dx;
        double ny = m.dy;
        // A cleared flag together with (0, 0) means that no mapping was found, while a mapped
        // point that really lies at (0, 0) has the flag set. In the fallback, x = 300 on a face
        // 2000 wide becomes 1700.
        if (!m.zero && Cons::dimZero(m.dx) && Cons::dimZero(m.dy)) {
            // No reference point to map through: reflect within the face.
            nx = ConsPoint::x;
            ny = ConsPoint::y;
            if (b && mirrorX)
                nx = b->faceWidth(c->face()) - nx;
            if (b && mirrorY)
                ny = b->faceHeight(c->face()) - ny;
        }
        ConsPoint::set(nx, ny, nullptr);
    }

    // The image shares the source's cut; the pointer is copied, not the cut.
    cut = source->cut;
    allowX = source->allowX;
    allowY = source->allowY;
    keepAspect = source->keepAspect;
    form = source->form;
    join = source->join;
    cornerStyle = source->cornerStyle;
    distance = source->distance;
    // Only the arc direction is taken over from the flag word. It is flipped further down for a
    // reflection in one axis; with mirror 3 the two reflections cancel out and it stays.
    flags = source->flags & ArcReversed;

    const bool ties = mirror != 0 && mirror != 4 && b && c && source->carving;
    // Rotation handles and distance points get no position ties, because their carving's update
    // places them.
    if (ties && isConstrainable()) {
        const int srcFace = source->carving->face();
        const int face = c->face();
        if (mirrorX) {
            ConsPoint* p1 = b->fixedPoint(srcFace, VertexBoard::TopCentre);
            ConsPoint* p2 = b->fixedPoint(face, VertexBoard::BottomCentre);
            // One value serves both ties, so source and image keep equal and opposite distances
            // from their centre lines. With both centre lines at x = 1000 and the source at 300,
            // the value is -700: the source lies at 1000 - 700 and the image at 1000 + 700 = 1700.
            ConsValue* v = ConsValue::global(sx - p1->x, false);
            tie(p1, source, v, 1);
            tie(this, p2, v, 1);
        } else {
            // A caller's offset is used as the constraint's own value, not as a copied number.
            // Otherwise the present difference between image and source becomes the value.
            ConsValue* v = xOffset ? xOffset : ConsValue::global(ConsPoint::x - sx, true);
            tie(source, this, v, 1);
        }
        if (mirrorY) {
            ConsPoint* p3 = b->fixedPoint(srcFace, VertexBoard::LeftMiddle);
            ConsPoint* p4 = b->fixedPoint(face, VertexBoard::RightMiddle);
            ConsValue* v = ConsValue::global(sy - p3->y, false);
            tie(p3, source, v, 2);
            tie(this, p4, v, 2);
        } else {
            ConsValue* v = yOffset ? yOffset : ConsValue::global(ConsPoint::y - sy, true);
            tie(source, this, v, 2);
        }
    }
    // Only these forms have their handles tied; sine, spiral and hidden segments keep the zero
    // handles from init().
    if (ties && (form == LineForm || form == ArcForm || form == BezierForm)) {
        // Handles are offsets, so they are tied through the face's origin.
        ConsPoint* o = b->fixedPoint(c->face(), VertexBoard::Origin);
        ConsPoint* srcPrev = source->prevHandle;
        ConsPoint* srcNext = source->nextHandle;
        if (mirrorX) {
            // The y part stays 0 until the y branch below, which reads the x set here and writes
            // both. The x branch must therefore run first.
            prevHandle->set(-srcPrev->x, 0.0, nullptr);
            nextHandle->set(-srcNext->x, 0.0, nullptr);
            // Sharing one value between the two ties makes the handles negatives of each other. A
            // source handle at x = 40 gives -40: the image handle lies -40 from the origin, and
            // the origin lies -40 from the source handle.
            ConsValue* a = ConsValue::global(-srcPrev->x, false);
            ConsValue* bv = ConsValue::global(-srcNext->x, false);
            tie(o, prevHandle, a, 1);
            tie(srcPrev, o, a, 1);
            tie(o, nextHandle, bv, 1);
            tie(srcNext, o, bv, 1);
        } else {
            prevHandle->set(srcPrev->x, 0.0, nullptr);
            nextHandle->set(srcNext->x, 0.0, nullptr);
            // An axis that is not mirrored needs no origin: a zero distance keeps the two handle
            // coordinates equal.
            tie(srcPrev, prevHandle, ConsValue::zero(), 1);
            tie(srcNext, nextHandle, ConsValue::zero(), 1);
        }
        if (mirrorY) {
            prevHandle->set(prevHandle->x, -srcPrev->y, nullptr);
            nextHandle->set(nextHandle->x, -srcNext->y, nullptr);
            ConsValue* a = ConsValue::global(-srcPrev->y, false);
            ConsValue* bv = ConsValue::global(-srcNext->y, false);
            tie(o, prevHandle, a, 2);
            tie(srcPrev, o, a, 2);
            tie(o, nextHandle, bv, 2);
            tie(srcNext, o, bv, 2);
        } else {
            prevHandle->set(prevHandle->x, srcPrev->y, nullptr);
            nextHandle->set(nextHandle->x, srcNext->y, nullptr);
            tie(srcPrev, prevHandle, ConsValue::zero(), 2);
            tie(srcNext, nextHandle, ConsValue::zero(), 2);
        }
    }
    // A reflection in one axis runs an arc the other way.
    if (form == ArcForm && (mirror == 1 || mirror == 2))
        flags ^= ArcReversed;

    if (vertexType == MidPoint && c && source->carving) {
        const QList<Vertex*>& from = source->carving->vertices();
        const QList<Vertex*>& to = c->vertices();
        const qsizetype i = source->prevLink ? from.indexOf(source->prevLink) : -1;
        const qsizetype j = source->nextLink ? from.indexOf(source->nextLink) : -1;
        // The ends are matched by list index, so both carvings must list their vertices in the
        // same order and the ends must be listed already. If an index is out of range, a type
        // differs or the first end already has a midpoint, the links stay null.
        if (i >= 0 && j >= 0 && i < to.size() && j < to.size() &&
            to[i]->vertexType == source->prevLink->vertexType &&
            to[j]->vertexType == source->nextLink->vertexType && !to[i]->midpoint) {
            prevLink = to[i];
            nextLink = to[j];
        }
    }
}

// The handles, measuring points and centre are freed here; neighbours, midpoint and carving are
// only referred to and stay untouched.
Vertex::~Vertex()
{
    deleteOwned(horizBasePt);
    deleteOwned(vertBasePt);
    deleteOwned(prevHandle);
    deleteOwned(nextHandle);
    // The centre belongs to the vertex alone; its values and constraints go with it.
    if (centerPt && ConsVar::isLive(centerPt))
        delete centerPt;
    centerPt = nullptr;
}

void Vertex::init(VertexCarving* c, Type t, double px, double py)
{
    // isEndpoint() recognises a vertex by this exact string, so the two must change together.
    className = "Vertex";
    carving = c;
    vertexType = t;
    flags = 0;
    allowX = allowY = true;
    keepAspect = false;
    inList = false;
    form = LineForm;
    join = PlainJoin;
    cornerStyle = 0;
    distance = 0;
    cut = nullptr;
    prevLink = nextLink = midpoint = nullptr;
    cachedPath = nullptr;
    amplitudeVar = wavelengthVar = nullptr;
    horizBasePt = vertBasePt = nullptr;
    centerPt = nullptr;
    staleHorizBasePt = false;
    // Outline points alone are sticky from the start.
    setSticky(t == OutlinePoint, nullptr);
    prevHandle = new ConsPoint(0.0, 0.0);
    nextHandle = new ConsPoint(0.0, 0.0);
    autoHandles = true;
    // The position is set last, when the carving, type and form that changed() reads already have
    // their values.
    ConsPoint::set(px, py, nullptr);
}

void Vertex::suppressCenterConstraints(bool on)
{
    suppressCentres = on;
}

bool Vertex::centerConstraintsSuppressed()
{
    return suppressCentres;
}

VertexBoard* Vertex::board() const
{
    return carving ? carving->board() : nullptr;
}

Undo* Vertex::history() const
{
    // An edit under way takes precedence over the board's history, so that nested changes are
    // recorded with that edit.
    if (Undo* edit = FigureEdit::activeHistory())
        return edit;
    VertexBoard* b = board();
    return b ? b->undoHistory() : nullptr;
}

int Vertex::index() const
{
    // The result is searched for on each call and shifts when vertices are inserted or removed
    // before this one, so it should not be kept across list edits.
    return carving ? static_cast<int>(carving->vertices().indexOf(const_cast<Vertex*>(this))) : -1;
}

// Master and copy correspond by index alone, which relies on their lists running in parallel. An
// unlisted vertex gets null even in a master carving, and so does an index past the end of the
// master's list.
Vertex* Vertex::masterVertex() const
{
    const int i = index();
    if (i < 0)
        return nullptr;
    VertexCarving* top = carving->master().carving;
    if (!top || top == carving)
        return const_cast<Vertex*>(this);
    const QList<Vertex*>& list = top->vertices();
    return i < list.size() ? list[i] : nullptr;
}

// Handles and distance points are placed by their carving's update: reading
// one of a dirty carving brings the carving up to date first. A carving whose
// update reads its own handle (an outline list holding one, as a damaged
// record can) gets the position the handle holds, not a second update of
// itself without end.
void Vertex::refreshCarving() const
{
    if ((vertexType == RotationHandle || vertexType == DistancePoint) && carving &&
        carving->isDirty() && !carving->isUpdating()) {
        VertexBoard* b = board();
        if (!b || !b->refreshSuppressed())
            carving->updateCarving(0);
    }
}

// This hides the stored field of the same name in ConsPoint and is not virtual: reading x through
// a ConsPoint pointer gives the stored number without a refresh.
double Vertex::x() const
{
    refreshCarving();
    return ConsPoint::x;
}

double Vertex::y() const
{
    refreshCarving();
    return ConsPoint::y;
}

Vertex* Vertex::next(Type t) const
{
    const Vertex* start = nextLink;
    // The walk starts at the neighbour and stops on returning here, so the vertex never finds
    // itself: in a closed outline whose only match is this vertex, the answer is null.
    for (const Vertex* v = nextLink; v && v != this; v = v->nextLink) {
        if (v->vertexType == t)
            return const_cast<Vertex*>(v);
        if (v->nextLink == start)
            break; // a ring that does not pass through this vertex
    }
    return nullptr;
}

Vertex* Vertex::prev(Type t) const
{
    const Vertex* start = prevLink;
    for (const Vertex* v = prevLink; v && v != this; v = v->prevLink) {
        if (v->vertexType == t)
            return const_cast<Vertex*>(v);
        if (v->prevLink == start)
            break;
    }
    return nullptr;
}

bool Vertex::isFirst() const
{
    // In a closed figure each vertex has a previous one, so none of them is first; the same holds
    // for isLast() with the next links.
    return vertexType == OutlinePoint && carving && carving->carvingType() == VertexCarving::DrawnFigure &&
           !prevLink;
}

bool Vertex::isLast() const
{
    return vertexType == OutlinePoint && carving && carving->carvingType() == VertexCarving::DrawnFigure &&
           !nextLink;
}

bool Vertex::isEndpoint() const
{
    if (vertexType != OutlinePoint || !carving || carving->carvingType() != VertexCarving::DrawnFigure)
        return false;
    if (prevLink && nextLink)
        return false;
    // Joined to another figure's end by an active zero distance.
    for (int i = 0; i < constraints.count; ++i) {
        const Constraint* c = constraints.at(i);
        // The count is checked before the third variable, the distance value, is read below.
        if (c->kind != Constraint::Distance || !c->active || c->count < 3)
            continue;
        // The value is compared by identity with the shared zero value; another value that happens
        // to be 0 does not count as a connection. Ties along a single axis are passed over as
        // well.
        if (static_cast<const DistanceCons*>(c)->axis != 0 || c->var(2) != ConsValue::zero())
            continue;
        const ConsVar* other = c->var(0) == this ? c->var(1) : c->var(1) == this ? c->var(0) : nullptr;
        // A zero distance to a plain point, such as a fixed point of the board, leaves this an
        // open end.
        if (other && std::strcmp(other->className, "Vertex") == 0)
            return false;
    }
    return true;
}

bool Vertex::isConstrainable() const
{
    return vertexType == OutlinePoint || vertexType == MidPoint || vertexType == ConstructionPoint;
}

bool Vertex::hasCenter() const
{
    return centerPt && (centerPt->fixed || centerPt->isNonZero());
}

void Vertex::changed() const
{
    if (carving)
        carving->setDirty();
    if (VertexBoard* b = board())
        b->setModified();
    // This test is only a coarse filter, since ordinary Bezier figures pass it too;
    // ellipseUpkeep() checks the whole figure and returns when it is not an ellipse.
    if (((vertexType == OutlinePoint && form == BezierForm) || vertexType == ConstructionPoint) &&
        !suppressCentres)
        ellipseUpkeep();
}

// An ellipse figure is a construction point C and five outline points F1 to V5
// (F1 a Bezier) placed at the ends of its axes; its handles follow the axes.
void Vertex::ellipseUpkeep() const
{
    if (!carving)
        return;
    Vertex* c = nullptr;
    QList<Vertex*> outline;
    for (Vertex* v : carving->vertices()) {
        if (v->vertexType == ConstructionPoint && !c)
            c = v;
        else if (v->vertexType == OutlinePoint)
            outline.append(v);
    }
    // Exactly five outline points and a Bezier start mark the figure; the fifth closes the outline
    // and so needs only its incoming handle.
    if (!c || outline.size() != 5 || outline[0]->form != BezierForm)
        return;
    Vertex* f1 = outline[0];
    Vertex* v2 = outline[1];
    Vertex* v3 = outline[2];
    Vertex* v4 = outline[3];
    Vertex* v5 = outline[4];
    const double cx = c->ConsPoint::x;
    const double cy = c->ConsPoint::y;
    const double ax = f1->ConsPoint::x - cx;
    const double ay = f1->ConsPoint::y - cy;
    const double ra = std::hypot(ax, ay);
    const double rb = std::hypot(v2->ConsPoint::x - cx, v2->ConsPoint::y - cy);
    // Written as a negated comparison so that a NaN radius is refused along with zero, before the
    // division below.
    if (!(ra > 0.0) || !(rb > 0.0))
        return;
    const double ux = ax / ra;
    const double uy = ay / ra;
    const double wx = -uy;
    const double wy = ux;
    // Corner points are moved only as the solver finishes; during the solve just the handles
    // follow. V2 goes to distance rb at a right angle to the axis through F1, and V4 to the point
    // opposite it through the centre.
    if (solverIsFinishing()) {
        const double tx = cx + rb * wx;
        const double ty = cy + rb * wy;
        if (!Cons::dimEqual(v2->ConsPoint::x, tx) || !Cons::dimEqual(v2->ConsPoint::y, ty)) {
            // Keeps changed() from starting this upkeep again while V2 and V4 are half moved.
            // changed() comes here only with the flag false, so setting it back to false restores
            // it.
            suppressCentres = true;
            v2->ConsPoint::set(tx, ty, nullptr);
            v4->ConsPoint::set(2 * cx - tx, 2 * cy - ty, nullptr);
            suppressCentres = false;
        }
    }
    // Each handle runs parallel to the other axis and takes its length from it. With the centre at
    // (0, 0), F1 at (1000, 0) and V2 at (0, 500), F1's outgoing handle is (0, 276) and V2's
    // handles are (552, 0) and (-552, 0).
    const double px = TykMath::roundHalfAway(Kappa * rb * wx);
    const double py = TykMath::roundHalfAway(Kappa * rb * wy);
    const double qx = TykMath::roundHalfAway(Kappa * ra * ux);
    const double qy = TykMath::roundHalfAway(Kappa * ra * uy);
    f1->nextHandle->set(px, py, nullptr);
    v2->prevHandle->set(qx, qy, nullptr);
    v2->nextHandle->set(-qx, -qy, nullptr);
    v3->prevHandle->set(px, py, nullptr);
    v3->nextHandle->set(-px, -py, nullptr);
    v4->prevHandle->set(-qx, -qy, nullptr);
    v4->nextHandle->set(qx, qy, nullptr);
    v5->prevHandle->set(-px, -py, nullptr);
}

// Bezier handles: reading and setting them, keeping them tangent across a
// tangent join, re-deriving them after a vertex or its neighbours change, and
// mirroring them. A handle holds an offset from its vertex; an offset of (0, 0)
// counts as no handle. Every write goes through the solver.
#include "constraints/CenterPt.h"
#include "constraints/ConsMath.h"
#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"

#include "core/Dim.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

#include <algorithm>
#include <cmath>

namespace {

// Tested with the dimension tolerance, so a tiny leftover offset counts as no handle, and so does
// a null pointer.
bool absent(const ConsPoint* h)
{
    return !h || (Cons::dimZero(h->x) && Cons::dimZero(h->y));
}

// The handle offset mirrored: a zero stays a plain zero. A negated zero
// would be a change no undo step records (it equals zero) that the record
// still writes ("-0"), so a flip and its undo would not give back the file.
double negated(double v)
{
    return v == 0 ? 0.0 : -v;
}

// The change is recorded in the history of v, even where the handle belongs to the neighbour at
// the other end of the segment.
bool moveHandle(Vertex* v, ConsPoint* handle, double x, double y)
{
    return ConsPoint::moveToXY(handle, x, y, SolveInteractive, v->history());
}

// A handle a tenth of the distance to n long, aimed at n's incoming control
// point (or, for the incoming side, at p's outgoing one).
void towards(const Vertex* v, double tx, double ty, double dist, double* hx, double* hy)
{
    const double dx = tx - v->x();
    const double dy = ty - v->y();
    // The length is held to at least 1 so that coinciding points do not divide by zero. A target
    // 40 away along x with dist 50 gives the offset (5, 0).
    const double l = std::max(std::hypot(dx, dy), 1.0);
    *hx = dx / l * dist / 10;
    *hy = dy / l * dist / 10;
}

} // namespace

// Converts the stored offset to a position: a vertex at (100, 50) with the offset (10, -5) gives
// (110, 45). The position is written even when the answer is false, and then falls on the vertex
// itself within tolerance.
bool Vertex::getNextBezierControlPoint(double& hx, double& hy) const
{
    hx = x() + nextHandle->x;
    hy = y() + nextHandle->y;
    return !absent(nextHandle);
}

bool Vertex::getPrevBezierControlPoint(double& hx, double& hy) const
{
    hx = x() + prevHandle->x;
    hy = y() + prevHandle->y;
    return !absent(prevHandle);
}

namespace {

// Takes a position, not an offset, so passing the vertex's own position removes the handle.
// Setting a handle by this route also ends the automatic handles, even if nothing had to move.
void setHandle(Vertex* v, ConsPoint* handle, int code, double x, double y, SnapShot* snapshot)
{
    // Old offset minus new one, which is why the move below uses the negated values. With the
    // vertex at x = 100, an offset of 10 and a requested 130, dx is -20 and the handle moves by
    // +20 to 30.
    const double dx = handle->x - (x - v->x());
    const double dy = handle->y - (y - v->y());
    if (!Cons::dimZero(dx) || !Cons::dimZero(dy)) {
        Undo* h = v->history();
        if (h)
            h->add(new UndoEv2<Dim, Dim>(v, code, Dim(dx), Dim(dy)), true);
        handle->move(D<double>(-dx, -dy), SolveInteractive, h, 0, snapshot);
    }
    v->autoHandles = false;
}

} // namespace

void Vertex::setNextBezierControlPoint(double hx, double hy, SnapShot* snapshot)
{
    setHandle(this, nextHandle, 412, hx, hy, snapshot);
}

void Vertex::setPrevBezierControlPoint(double hx, double hy, SnapShot* snapshot)
{
    setHandle(this, prevHandle, 411, hx, hy, snapshot);
}

// Works out one handle from what lies on the other side of the vertex. With Beziers on both sides
// the two handles are lined up opposite each other; with one, a tangent join follows the adjoining
// arc or line. Without a tangent join, a missing handle is aimed at the neighbour's control point.
void Vertex::updateTangentBezPoint(bool outBez, bool inBez)
{
    const Vertex* p = prev(OutlinePoint);
    const Vertex* n = next(OutlinePoint);
    const double vx = x();
    const double vy = y();
    const double inLen = std::hypot(prevHandle->x, prevHandle->y);
    const double outLen = std::hypot(nextHandle->x, nextHandle->y);
    ConsPoint* handle = nullptr;
    double hx = 0;
    double hy = 0;
    if (outBez && inBez) {
        if (absent(nextHandle) && absent(prevHandle)) {
            // With no handle on either side, the outgoing one is aimed at the next vertex and the
            // incoming one is its exact opposite, so the join starts out tangent.
            if (n) {
                towards(this, n->x() + n->prevHandle->x, n->y() + n->prevHandle->y,
                        std::hypot(vx - n->x(), vy - n->y()), &hx, &hy);
                moveHandle(this, nextHandle, hx, hy);
                moveHandle(this, prevHandle, -hx, -hy);
            }
            if (carving)
                carving->setDirty();
            return;
        }
        if (absent(nextHandle)) {
            const double k = outLen * outLen != 0 ? outLen / inLen : 1;
            handle = nextHandle;
            hx = -prevHandle->x * k;
            hy = -prevHandle->y * k;
        } else {
            // The incoming handle turns opposite the outgoing one and keeps its length.
            const double k = inLen * inLen != 0 ? inLen / outLen : 1;
            handle = prevHandle;
            hx = -nextHandle->x * k;
            hy = -nextHandle->y * k;
        }
    } else if (outBez) {
        handle = nextHandle;
        // The current offset is the starting value, so if no case below applies the comparison at
        // the end finds no change and nothing is written.
        hx = nextHandle->x;
        hy = nextHandle->y;
        if (p && join == TangentJoin) {
            // An existing handle keeps its length and only turns; a missing one gets a third of
            // the distance to the neighbour.
            const double len = absent(nextHandle) ? std::hypot(vx - p->x(), vy - p->y()) / 3 : outLen;
            const D<double> c = p->center();
            if (p->form == ArcForm && c.zero) {
                // Along the arriving arc in its direction of travel.
                const double s = p->isArcReversed() ? 1 : -1;
                // Swapping the two arguments turns the radius by a quarter. With the centre at (0,
                // 0), the vertex at (100, 0) and len 30, the handle is (0, 30), or (0, -30) if the
                // arc is reversed.
                const double phi = std::atan2((vx - c.dx) * s, (vy - c.dy) * s);
                hx = len * std::cos(phi);
                hy = -len * std::sin(phi);
            } else if (p->form == LineForm) {
                // Carries the arriving line straight on. From (0, 0) to a vertex at (30, 40)
                // without a handle, len is 50 / 3 and the offset becomes (10, 13.3).
                const double phi = std::atan2(vy - p->y(), vx - p->x());
                hx = len * std::cos(phi);
                hy = len * std::sin(phi);
            }
        } else if (absent(nextHandle) && n) {
            towards(this, n->x() + n->prevHandle->x, n->y() + n->prevHandle->y,
                    std::hypot(vx - n->x(), vy - n->y()), &hx, &hy);
        }
    } else if (inBez) {
        handle = prevHandle;
        hx = prevHandle->x;
        hy = prevHandle->y;
        if (n && join == TangentJoin) {
            const double len = absent(prevHandle) ? std::hypot(n->x() - vx, n->y() - vy) / 3 : inLen;
            const D<double> c = center();
            if (form == ArcForm && c.zero) {
                // Backwards along the leaving arc.
                const double s = isArcReversed() ? -1 : 1;
                const double phi = std::atan2((vx - c.dx) * s, (vy - c.dy) * s);
                hx = len * std::cos(phi);
                hy = -len * std::sin(phi);
            } else if (form == LineForm) {
                // Measured from the next vertex towards this one, so the incoming handle points
                // away from the leaving line.
                const double phi = std::atan2(vy - n->y(), vx - n->x());
                hx = len * std::cos(phi);
                hy = len * std::sin(phi);
            }
        } else if (absent(prevHandle) && p) {
            towards(this, p->x() + p->nextHandle->x, p->y() + p->nextHandle->y,
                    std::hypot(vx - p->x(), vy - p->y()), &hx, &hy);
        }
    }
    // An unchanged handle is not sent to the solver again.
    if (handle && (!Cons::dimEqual(handle->x, hx) || !Cons::dimEqual(handle->y, hy)))
        moveHandle(this, handle, hx, hy);
    if (carving)
        carving->setDirty();
}

// Does not look at the join itself, so the caller decides whether tangency is wanted. The handles
// are marked automatic only if both segments are Beziers.
bool Vertex::fixBezierTangent()
{
    const bool outBez = nextLink && form == BezierForm;
    const bool inBez = prevLink && prevLink->form == BezierForm;
    if (outBez || inBez)
        updateTangentBezPoint(outBez, inBez);
    if (outBez && inBez)
        autoHandles = true;
    return true;
}

// Gives a segment from v to w that is not a Bezier the handles that match its shape, on both of
// its ends. For other forms nothing is written.
void Vertex::fixHiddenControlPts(Vertex* v, Vertex* w)
{
    const D<double> c = v->center();
    if (v->form == ArcForm && c.zero) {
        // Tangent to the arc, as long as its radius, each aimed along the arc.
        double a0 = std::atan2(c.dy - v->y(), c.dx - v->x());
        // Both angles first point at the centre and are then turned a quarter in opposite senses.
        // For a centre at (0, 0), v at (100, 0) and w at (0, 100), the handles are (0, 100) and
        // (100, 0), and both control points meet at (100, 100).
        double a1 = std::atan2(c.dy - w->y(), c.dx - w->x());
        if (v->isArcReversed()) {
            a0 += Cons::Pi / 2;
            a1 -= Cons::Pi / 2;
        } else {
            a0 -= Cons::Pi / 2;
            a1 += Cons::Pi / 2;
        }
        const double r = v->radius();
        moveHandle(v, v->nextHandle, r * std::cos(a0), r * std::sin(a0));
        moveHandle(v, w->prevHandle, r * std::cos(a1), r * std::sin(a1));
    } else if (v->form == LineForm || v->form == ArcForm) {
        // A line, or an arc without a known centre, gets handles on its chord at one third from
        // each end: for a chord of (90, 30) they are (30, 10) and (-30, -10).
        const double tx = (w->x() - v->x()) / 3;
        const double ty = (w->y() - v->y()) / 3;
        moveHandle(v, v->nextHandle, tx, ty);
        moveHandle(v, w->prevHandle, -tx, -ty);
    }
}

void Vertex::fixBezierControlPts(Vertex* v)
{
    // At an open end the side without a segment has its handle reset to (0, 0).
    if (!v->prevLink)
        v->setPrevBezierControlPoint(v->x(), v->y(), nullptr);
    if (!v->nextLink)
        v->setNextBezierControlPoint(v->x(), v->y(), nullptr);
    if (v->join == TangentJoin) {
        const bool outBez = v->nextLink && v->form == BezierForm;
        const bool inBez = v->prevLink && v->prevLink->form == BezierForm;
        if (outBez || inBez)
            v->updateTangentBezPoint(outBez, inBez);
        if (outBez && inBez)
            v->autoHandles = true;
    }
    Vertex* n = v->nextLink;
    // A tangent join has been dealt with above. Filling in chord handles here would take no
    // account of that direction, so only other joins go on.
    if (!n || v->join == TangentJoin)
        return;
    const double tx = (n->x() - v->x()) / 3;
    const double ty = (n->y() - v->y()) / 3;
    // Only missing handles are filled in, so one that was already set keeps its shape.
    if (absent(v->nextHandle))
        moveHandle(v, v->nextHandle, tx, ty);
    if (absent(n->prevHandle))
        moveHandle(v, n->prevHandle, -tx, -ty);
}

// Re-derives the handles around this vertex after it or a neighbour has changed. Segments that are
// not Beziers come first, because aligning a tangent join at their far end may read the handles
// just written.
void Vertex::fixControlPts()
{
    Vertex* v = this;
    // A midpoint's handles are those of the outline points around it.
    while (v->vertexType == MidPoint && v->prevLink && v->nextLink) {
        v->prevLink->fixControlPts();
        v = v->nextLink;
    }
    Vertex* p = v->prevLink;
    Vertex* n = v->nextLink;
    const bool inFix = p && p->form != BezierForm;
    const bool outFix = n && v->form != BezierForm;
    if (inFix) {
        fixHiddenControlPts(p, v);
        fixBezierControlPts(p);
    }
    if (outFix) {
        fixHiddenControlPts(v, n);
        fixBezierControlPts(n);
        // Neither segment at v is a Bezier, so v needs no Bezier pass of its own. If only one side
        // was handled, the call below still takes care of v.
        if (inFix)
            return;
    }
    fixBezierControlPts(v);
}

bool Vertex::flipBezControlPoints(bool horizontal)
{
    if (!nextHandle)
        return false;
    bool ok = true;
    for (ConsPoint* h : {nextHandle, prevHandle}) {
        ok = horizontal ? moveHandle(this, h, negated(h->x), h->y) : moveHandle(this, h, h->x, negated(h->y));
        if (!ok)
            return false;
    }
    return ok;
}

// Mirrors both handles across the line through the vertex with direction (ux, uy), which must have
// length 1 or the handles change their length.
bool Vertex::reflectBezControlPoints(double ux, double uy)
{
    for (ConsPoint* h : {nextHandle, prevHandle}) {
        // The projection onto the axis is doubled and the handle subtracted. For the axis (0.6,
        // 0.8) and the handle (5, 0), dot is 3 and the result is (-1.4, 4.8), still 5 long.
        const double dot = h->x * ux + h->y * uy;
        if (!moveHandle(this, h, 2 * dot * ux - h->x, 2 * dot * uy - h->y))
            return false;
    }
    return true;
}

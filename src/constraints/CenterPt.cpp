// Arc centres: construction and change notification.
#include "constraints/CenterPt.h"

#include "constraints/AngleCons.h"
#include "constraints/ConsMath.h"
#include "constraints/DistanceCons.h"
#include "constraints/VertexCarving.h"

#include <cmath>

Vertex::CenterPt::CenterPt(Vertex* o, double px, double py) : ConsPoint(px, py, false), owner(o)
{
    className = "CenterPt";
    outTangent.setReadOnly(true, nullptr);
    inTangent.setReadOnly(true, nullptr);
    setSticky(true, nullptr);
}

Vertex::CenterPt::~CenterPt() = default;

void Vertex::CenterPt::changed() const
{
    VertexCarving* c = owner ? owner->carving : nullptr;
    if (!c)
        return;
    c->setDirty();
    for (const VertexCarving::Sibling& s : c->siblings())
        if (s.carving)
            s.carving->setDirty();
}

namespace {

bool isRadius(const Constraint* k, const Vertex::CenterPt* centre)
{
    // The last test is by identity: only a distance that uses this centre's own radius object
    // counts, not another distance that happens to start at the centre.
    return k->kind == Constraint::Distance && k->count == 3 &&
           static_cast<const DistanceCons*>(k)->axis == 0 && k->var(0) == centre &&
           k->var(2) == &centre->radius;
}

double pointDistance(const ConsPoint* a, const ConsPoint* b)
{
    return std::hypot(a->x - b->x, a->y - b->y);
}

} // namespace

bool Vertex::CenterPt::checkConstraints(bool undo)
{
    // Both branches give an Undo pointer, which selects the other overload; a bool here would make
    // the method call itself.
    return checkConstraints(undo && owner ? owner->history() : nullptr);
}

bool Vertex::CenterPt::checkConstraints(Undo* h)
{
    VertexCarving* c = owner ? owner->carving : nullptr;
    // Only masters keep centre constraints; copies follow through their mirror ties.
    if (!c || c->masterCarving())
        return false;

    Constraint* startRadius = nullptr;
    Constraint* endRadius = nullptr;
    Constraint* inAngle = nullptr;
    Constraint* outAngle = nullptr;
    for (int i = 0; i < constraints.count; ++i) {
        Constraint* k = constraints.at(i);
        if (isRadius(k, this)) {
            // A radius tie that does not end at the owner is taken as the end tie, even if it
            // leads to a vertex that is no longer the next one; that case is sorted out below.
            if (k->var(1) == owner)
                startRadius = k;
            else
                endRadius = k;
        } else if (k->kind == Constraint::Angle && k->count == 4 && k->var(0) == this) {
            if (k->var(3) == &inTangent)
                inAngle = k;
            else if (k->var(3) == &outTangent)
                outAngle = k;
        }
    }

    Vertex* next = owner->nextLink;
    if (!fixed || !next || Vertex::centerConstraintsSuppressed()) {
        // Released: the radii stay for a later fix, switched off.
        if (startRadius)
            startRadius->deactivate(h);
        if (endRadius)
            endRadius->deactivate(h);
        // The tangency angles are removed outright; a later fix builds them again from the joins
        // it finds then.
        if (inAngle)
            inAngle->remove(h);
        if (outAngle)
            outAngle->remove(h);
        return true;
    }

    bool result = true;
    if (!startRadius || !startRadius->isActive()) {
        // The radius is measured from the points only when the start tie is new or was off. While
        // the tie is active the value stands and the points have to follow it.
        radius.set(pointDistance(owner, this), h);
        if (!startRadius)
            startRadius = new DistanceCons(this, owner, &radius, 0, nullptr);
        result = startRadius->activate(SolveThorough, h);
    }

    if (endRadius && endRadius->var(1) != next) {
        endRadius->remove(h);
        endRadius = nullptr;
    }
    const double r = radius.value;
    // The end is tied only when its distance is within 1 percent of the radius. For a radius of
    // 50, 49.6 passes (0.008) and 49 does not (0.02). The test for r > 0 comes first because r is
    // the divisor.
    if (r > 0 && std::fabs(pointDistance(next, this) - r) / r < 0.01) {
        if (!endRadius)
            endRadius = new DistanceCons(this, next, &radius, 0, nullptr);
        // The activate call stands before the && so that it runs even after an earlier failure;
        // the other way round it would be skipped.
        result = endRadius->activate(SolveThorough, h) && result;
    } else if (endRadius) {
        endRadius->remove(h);
    }

    // Tangent to the segment that arrives at the arc's start.
    Vertex* prev = owner->prevLink;
    ConsPoint* other = nullptr;
    double angle = 0;
    if (prev && owner->join == TangentJoin && owner->form != BezierForm && prev->form != BezierForm) {
        if (prev->form == ArcForm) {
            // Two tangent arcs have both centres on one line through the shared vertex: on the
            // same side (0) when they run the same way, on opposite sides (180) when they do not.
            // A previous arc without a centre leaves this null, and an old tie is then removed.
            other = prev->centerPt;
            angle = prev->isArcReversed() != owner->isArcReversed() ? 180 : 0;
        } else {
            other = prev;
            // The radius stands square to the line. For a line that arrives from the left, prev is
            // at direction 180, and 270 more puts the centre above the vertex; a reversed arc has
            // it below.
            angle = owner->isArcReversed() ? 90 : 270;
        }
    }
    if (other) {
        if (!inAngle || inAngle->var(1) != owner || inAngle->var(2) != other ||
            !Cons::dimEqual(inTangent.value, angle)) {
            // The old tie goes first because it uses the same inTangent value that is about to
            // change.
            if (inAngle)
                inAngle->remove(h);
            inTangent.set(angle, h);
            inAngle = new AngleCons(this, owner, other, &inTangent, h);
        }
        result = inAngle->activate(SolveThorough, h) && result;
    } else if (inAngle) {
        inAngle->remove(h);
    }

    // Tangent to the line that leaves the arc's end.
    Vertex* after = next->nextLink;
    if (after && next->join == TangentJoin && next->form == LineForm) {
        // The line's other point now lies ahead of the vertex, not behind it, so the quarter turns
        // are the opposite of those at the start. A following arc is left out here; its own
        // centre, when fixed, makes the tie from its arriving side.
        const double outAngleValue = owner->isArcReversed() ? 270 : 90;
        if (!outAngle || outAngle->var(1) != next || outAngle->var(2) != after ||
            !Cons::dimEqual(outTangent.value, outAngleValue)) {
            if (outAngle)
                outAngle->remove(h);
            outTangent.set(outAngleValue, h);
            outAngle = new AngleCons(this, next, after, &outTangent, h);
        }
        result = outAngle->activate(SolveThorough, h) && result;
    } else if (outAngle) {
        outAngle->remove(h);
    }
    return result;
}

// Angles of straight segments against the horizontal or the vertical (held by
// an angle constraint through a base point beside a vertex), and the
// measurements the outline code takes at a vertex.
#include "constraints/AngleCons.h"
#include "constraints/ConsMath.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/EditCheckPoint.h"
#include "constraints/Solver.h"
#include "constraints/Vertex.h"
#include "constraints/VertexBoard.h"

#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/Rounding.h"
#include "geometry/legacy/SpaceFunctions.h"

#include <cmath>

namespace {

// The marker of a neighbour that gives no direction.
constexpr double NoAngle = 9.99999999e99;

// Near-equal values count as at least as large, so for such a pair both this and atMost hold. The
// quadrant choices below rely on that to send a level or upright segment down one definite branch.
bool atLeast(double a, double b)
{
    return a > b || Cons::dimEqual(a, b);
}

bool atMost(double a, double b)
{
    return a < b || Cons::dimEqual(a, b);
}

// A base point beside the vertex, held at the vertex's position plus the
// shared distance along one axis and at zero distance along the other.
ConsPoint* makeBasePoint(Vertex* v, const char* name, double defaultDistance, bool horizontal)
{
    // The distance is looked up by name, so base points of one kind share one value. If none comes
    // back, the default places the point and only the zero distance constraint is made.
    ConsValue* g = ConsValue::global(QString::fromLatin1(name), defaultDistance, true);
    const double d = g ? g->value : defaultDistance;
    // The point is placed where the constraints want it before they are activated: a vertex at
    // (10, 20) with distance 100 gets its horizontal base point at (110, 20).
    auto* base = new ConsPoint(v->x() + (horizontal ? d : 0.0), v->y() + (horizontal ? 0.0 : d), false);
    // Along y for the horizontal base point, along x for the vertical one.
    (new DistanceCons(v, base, ConsValue::zero(), horizontal ? 2 : 1, nullptr))
        ->activate(SolveThorough, nullptr);
    if (g)
        (new DistanceCons(v, base, g, horizontal ? 1 : 2, nullptr))->activate(SolveThorough, nullptr);
    return base;
}

} // namespace

// Looks through the constraints of p for an angle with b in the middle and e on either side. A
// null p gives null, so callers may pass a base point that was never made.
AngleCons* findAngleCons(ConsPoint* p, Vertex* b, Vertex* e)
{
    if (!p)
        return nullptr;
    for (int i = 0; i < p->constraints.count; ++i) {
        Constraint* c = p->constraints.at(i);
        if (c->kind != Constraint::Angle || c->count < 4)
            continue;
        // Both outer places are tested because setAngle puts the base point first or last
        // depending on how the segment runs.
        if (c->var(1) == b && (c->var(0) == e || c->var(2) == e))
            return static_cast<AngleCons*>(c);
    }
    return nullptr;
}

ConsPoint* Vertex::getHorizBasePt()
{
    if (!horizBasePt)
        horizBasePt = makeBasePoint(this, "__horizBaseDist", 100, true);
    return horizBasePt;
}

ConsPoint* Vertex::getVertBasePt()
{
    // The negative default puts the point at a smaller y: a vertex at y 50 gets it at -50.
    if (!vertBasePt)
        vertBasePt = makeBasePoint(this, "__vertBaseDist", -100, false);
    return vertBasePt;
}

// Drops a base point that load marked as stale, together with the constraints on it; the next
// getHorizBasePt then makes a new one. Call it before looking up angle constraints, since it can
// remove the one found.
void Vertex::checkHorizBasePt()
{
    if (!staleHorizBasePt)
        return;
    Undo* h = history();
    if (horizBasePt) {
        // Index 0 is taken each time because removal shortens the list. Both branches must detach
        // the constraint from the point, or the loop would not end.
        while (horizBasePt->constraints.count > 0) {
            Constraint* c = horizBasePt->constraints.at(0);
            if (Constraint::isRegistered(c))
                c->remove(h);
            else
                c->removeVars();
        }
    }
    // The event is given the pointer before it is cleared below, and the point itself is not
    // deleted here, so that undo can restore it.
    if (h)
        h->add(new UndoEv1<ConsPoint*>(this, 410, horizBasePt), true);
    // Without a history nothing can bring the point back.
    else if (horizBasePt && ConsVar::isLive(horizBasePt))
        delete horizBasePt;
    horizBasePt = nullptr;
    staleHorizBasePt = false;
}

// Finds the angle constraint of the segment to nextLink, active or not. The output is written only
// on success, so callers set it to false first.
AngleCons* Vertex::angleConstraint(bool* vertical) const
{
    Vertex* n = nextLink;
    if (!n)
        return nullptr;
    auto* self = const_cast<Vertex*>(this);
    struct Look {
        ConsPoint* base;
        Vertex* b;
        Vertex* e;
        bool vertical;
    };
    // The base point may sit at either end, and it belongs to the vertex in the middle of the
    // angle. The horizontal ones come first, so they win if a segment has both kinds.
    const Look order[] = {
        {horizBasePt, self, n, false},
        {n->horizBasePt, n, self, false},
        {vertBasePt, self, n, true},
        {n->vertBasePt, n, self, true},
    };
    for (const Look& l : order) {
        if (AngleCons* c = findAngleCons(l.base, l.b, l.e)) {
            if (vertical)
                *vertical = l.vertical;
            return c;
        }
    }
    return nullptr;
}

bool Vertex::hasAngle() const
{
    if (form != LineForm || !nextLink)
        return false;
    const AngleCons* c = angleConstraint(nullptr);
    return c && c->isActive();
}

// An active constraint gives its stored value, turned by 90 if held against the vertical: 30 gives
// 120, and 300 gives 390, then 30. Otherwise the angle is measured and folded into 0 to 90, so the
// two results have different ranges.
double Vertex::angle() const
{
    if (form != LineForm || !nextLink)
        return 0.0;
    bool vertical = false;
    const AngleCons* c = angleConstraint(&vertical);
    if (c && c->isActive()) {
        double a = c->d()->value;
        if (vertical) {
            a += 90;
            if (!Cons::dimEqual(a, 360) && a > 360)
                a -= 360;
        }
        return a;
    }
    const ConsPoint probe(x() + 100, y());
    const ConsPoint self(x(), y());
    const ConsPoint end(nextLink->x(), nextLink->y());
    // Folding takes two steps: a raw 210 becomes 150, then 30. The tolerance keeps a value within
    // rounding of 90 from being folded.
    double a = AngleCons::angle(&probe, &self, &end);
    if (!Cons::dimEqual(a, 180) && a > 180)
        a = 360 - a;
    if (!Cons::dimEqual(a, 90) && a > 90)
        a = 180 - a;
    return a;
}

// Re-solves the value of an active constraint, or else builds a new constraint on a base point.
// The check point covers both ways, so a failure also undoes base points and removals recorded on
// the way.
bool Vertex::setAngle(double degrees)
{
    if (form != LineForm || !nextLink)
        return false;
    Undo* h = history();
    EditCheckPoint cp(h);
    bool vertical = false;
    AngleCons* c = angleConstraint(&vertical);
    if (c && c->isActive()) {
        ConsValue* value = c->d();
        // setAngle(Vertex*, bool) reads this mark to decide which of two segments gives way.
        value->setReadOnly(true, h);
        Solver solver(value);
        solver.reset();
        // The inverse of what angle() does: 30 against the vertical becomes -60, stored as 300,
        // which angle() reports as 30 again. A tiny negative rounding error stays near zero
        // instead of jumping to 360.
        double v = vertical ? degrees - 90 : degrees;
        if (v < 0 && !Cons::dimZero(v))
            v += 360;
        solver.set(value, v);
        const bool ok = solver.solve(SolveThorough);
        solver.finish(ok, h);
        // A refused angle leaves no trace, the read-only mark included.
        return ok ? true : cp.rollBack();
    }
    if (c)
        c->remove(h);
    checkHorizBasePt();

    Vertex* v = this;
    Vertex* n = nextLink;
    ConsPoint* a;
    ConsPoint* b;
    ConsPoint* e;
    // The middle is the end with the smaller x, or nextLink when both are equal. The base point
    // comes first when the other end has the smaller y, otherwise last. From (0, 0) to (100, 50)
    // the order is nextLink, this vertex, base point.
    if (atLeast(v->y(), n->y())) {
        if (atLeast(v->x(), n->x())) {
            a = v, b = n, e = n->getHorizBasePt();
        } else {
            a = v->getHorizBasePt(), b = v, e = n;
        }
    } else if (atLeast(v->x(), n->x())) {
        a = n->getHorizBasePt(), b = n, e = v;
    } else {
        a = n, b = v, e = v->getHorizBasePt();
    }
    auto* cons = new AngleCons(a, b, e, ConsValue::global(degrees, true), h);
    if (!cons->activate(SolveThorough, h)) {
        if (!h)
            cons->remove(nullptr);
        return cp.rollBack();
    }
    return true;
}

// Gives this segment the source's angle by building a constraint on the same ConsValue. The caller
// needs its own check point: the existing constraint is removed first and is not put back here on
// failure.
bool Vertex::copyAngle(Vertex* source, bool flip)
{
    Undo* h = history();
    if (!source || !nextLink)
        return false;
    if (AngleCons* own = angleConstraint(nullptr))
        own->remove(h);
    bool vertical = false;
    AngleCons* c = source->angleConstraint(&vertical);
    if (!c)
        return false;
    // Flipping keeps the value but changes the reference: 30 against the horizontal becomes 30
    // against the vertical, which angle() reports as 120.
    if (flip)
        vertical = !vertical;
    Vertex* n = nextLink;
    const double by = c->b()->y;
    const double cy = c->c()->y;
    // The base point goes beside this vertex if the two y orders agree, otherwise beside the next
    // one. Equal y on either side meets one of the tests, so this vertex is taken.
    const bool here = (atLeast(by, cy) && atLeast(y(), n->y())) || (atMost(by, cy) && atMost(y(), n->y()));
    Vertex* at = here ? this : n;
    Vertex* other = here ? n : this;
    ConsPoint* base = vertical ? at->getVertBasePt() : at->getHorizBasePt();
    auto* cons = new AngleCons(base, at, other, c->d(), h);
    if (!cons->activate(SolveThorough, h)) {
        if (!h)
            cons->remove(nullptr);
        return false;
    }
    return true;
}

// Makes two straight segments share one angle. A constrained segment passes its value to the
// other; if neither has a constraint, the other is first held at its present angle and this one
// follows.
bool Vertex::setAngle(Vertex* other, bool flip)
{
    if (!other || form != LineForm || !nextLink || other->form != LineForm || !other->nextLink)
        return false;
    Undo* h = history();
    EditCheckPoint cp(h);
    auto fail = [&] { return cp.rollBack(); };
    checkHorizBasePt();
    other->checkHorizBasePt();
    AngleCons* c1 = angleConstraint(nullptr);
    AngleCons* c2 = other->angleConstraint(nullptr);
    bool ok;
    if (c1) {
        // With a constraint here, the other segment follows unless its own value is read-only;
        // then this one does.
        const bool swap = !(c2 && c2->d()->isReadOnly());
        ok = swap ? other->copyAngle(this, flip) : copyAngle(other, flip);
    } else {
        if (!c2) {
            Vertex* w = other;
            Vertex* m = other->nextLink;
            ConsPoint* a;
            Vertex* b;
            Vertex* e;
            if (atLeast(w->y(), m->y())) {
                a = w->getHorizBasePt(), b = w, e = m;
            } else {
                a = m->getHorizBasePt(), b = m, e = w;
            }
            // The value is measured from the very points being constrained, so the other segment
            // need not move when this is activated.
            auto* cons = new AngleCons(a, b, e, ConsValue::global(AngleCons::angle(a, b, e), false), h);
            if (!cons->activate(SolveThorough, h)) {
                if (!h)
                    cons->remove(nullptr);
                return fail();
            }
        }
        ok = copyAngle(other, flip);
    }
    return ok ? true : fail();
}

bool Vertex::clrAngle()
{
    if (AngleCons* c = angleConstraint(nullptr))
        c->remove(history());
    return true;
}

// Returns, in radians, the direction halfway between the two neighbours on a fixed side of the
// path. A missing or coincident neighbour gives no direction.
double Vertex::innerAngle(const Vertex* p, const Vertex* n, double* outP, double* outN) const
{
    const double vx = x();
    const double vy = y();
    auto direction = [&](const Vertex* w, double* out) {
        if (!w || (Cons::dimEqual(w->x(), vx) && Cons::dimEqual(w->y(), vy))) {
            *out = NoAngle;
            return false;
        }
        *out = calcAngle(vx, vy, w->x(), w->y());
        return true;
    };
    double aP = NoAngle;
    double aN = NoAngle;
    const bool hasP = direction(p, &aP);
    const bool hasN = direction(n, &aN);
    if (outP)
        *outP = aP;
    if (outN)
        *outN = aN;
    if (hasP && hasN) {
        // In degrees, aP 0 and aN 90 give 45, while aP 90 and aN 0 give 45 - 180 = -135, the
        // opposite side.
        double a = (aP + aN) / 2;
        if (aN < aP)
            a -= Cons::Pi;
        return a;
    }
    // A single neighbour gives a perpendicular on the same side as the two-neighbour case: aP 180
    // with aN 0 gives -90, aP alone 270, aN alone -90.
    if (hasP)
        return aP + Cons::Pi / 2;
    if (hasN)
        return aN - Cons::Pi / 2;
    return 0.0;
}

void Vertex::calcOffset(double d, double* ox, double* oy, bool corner) const
{
    double phi = 0.0;
    if (prevLink || nextLink) {
        double aP = NoAngle;
        double aN = NoAngle;
        phi = innerAngle(prevLink, nextLink, &aP, &aN);
        // Dividing by the sine keeps the point d away from both lines: at a right angle 10 becomes
        // about 14.14. Equal directions are left out because the sine would be zero.
        if (corner && aP != NoAngle && aN != NoAngle && aP != aN)
            d = d / std::sin(phi - aP);
    } else {
        d = 0.0;
    }
    if (ox)
        *ox = x() + d * std::cos(phi);
    if (oy)
        *oy = y() - d * std::sin(phi);
}

namespace {

// A coordinate in whole thousandths of an inch, as single precision.
int thousandths(double v, float unitsPerInch)
{
    const float t = static_cast<float>(v) * 1000.0f / unitsPerInch;
    return TykMath::roundHalfAway(t);
}

} // namespace

// Compares rounded ends, not their difference. At 1000 units per inch, y 11.6 and 12.4 both give
// 12 and match, while 12.4 and 12.6 do not.
bool Vertex::isHorizontal() const
{
    const VertexBoard* b = board();
    if (vertexType != OutlinePoint || !nextLink || !b)
        return false;
    const float u = b->unitsPerInch();
    return thousandths(y(), u) == thousandths(nextLink->y(), u);
}

bool Vertex::isVertical() const
{
    const VertexBoard* b = board();
    if (vertexType != OutlinePoint || !nextLink || !b)
        return false;
    const float u = b->unitsPerInch();
    return thousandths(x(), u) == thousandths(nextLink->x(), u);
}
